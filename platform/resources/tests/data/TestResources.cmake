# Resources of the platform tests: bitmaps drawn at build time by a small tool
# (so that generated inputs and their dependencies are exercised) and a string
# table and a menu from the sources.
set(test_bitmaps ${CMAKE_CURRENT_BINARY_DIR}/test_bitmaps)
add_executable(make_test_bitmaps ${CMAKE_CURRENT_LIST_DIR}/make_test_bitmaps.cpp)
add_custom_command(
  OUTPUT ${test_bitmaps}/grid24.bmp ${test_bitmaps}/strip8.bmp ${test_bitmaps}/icon32.bmp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${test_bitmaps}
  COMMAND make_test_bitmaps ${test_bitmaps}
  DEPENDS make_test_bitmaps
  VERBATIM)
velmo_resources(platform_tests
  BITMAP 501 ${test_bitmaps}/grid24.bmp
  BITMAP 502 ${test_bitmaps}/strip8.bmp
  ICON 503 ${test_bitmaps}/icon32.bmp
  MENU 601 ${CMAKE_CURRENT_LIST_DIR}/menu.txt
  MENUBAR 701 ${CMAKE_CURRENT_LIST_DIR}/menu_bar.txt
  MENUBAR 702 ${CMAKE_CURRENT_LIST_DIR}/bad_menu_bar.txt
  STRINGS ${CMAKE_CURRENT_LIST_DIR}/strings.txt)
