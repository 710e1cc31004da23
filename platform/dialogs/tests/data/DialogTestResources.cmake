# Dialog templates of the platform tests.
velmo_resources(platform_tests
  DIALOG 701 ${CMAKE_CURRENT_LIST_DIR}/every_kind.txt
  DIALOG 702 ${CMAKE_CURRENT_LIST_DIR}/question.txt)
