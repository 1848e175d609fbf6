# orb_unit_tests(<name> SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable from the unit tests beside a folder's code and registers each test with CTest.
function(orb_unit_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE ORB_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/../shared/testdata"
                                             ORB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
