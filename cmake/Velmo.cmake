# velmo_library(NAME [DEPS lib...]): the sources of this folder (its *.cpp, not
# its tests) as a static library whose headers are included by folder name,
# e.g. #include "engine/display_number.h".
function(velmo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose code is still all headers.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# What every test runs with. CE_DEVICE names a socket in a folder that never
# exists: a program a test starts without naming the test's own device cannot
# reach the user's (nor any other), and the device it would start there cannot
# listen, so the program says so and ends instead of leaving a device behind.
set(VELMO_TEST_PROPERTIES ENVIRONMENT "CE_DEVICE=${PROJECT_BINARY_DIR}/no-device-for-tests/socket")

# velmo_tests(NAME [DEPS lib...]): every tests/*.cpp of this folder as one
# GoogleTest program with the shared test support, registered with CTest case
# by case.
function(velmo_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} velmo_testing GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES ${VELMO_TEST_PROPERTIES})
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
