# orb_unit_tests(<name> [THREADED] [RESOURCE_LOCK <resource>] SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable from the unit tests beside a folder's code and registers each test with CTest.
# THREADED marks a suite whose tests run threads (or load what starts them); with ORB_THREADED_TESTS_ONLY, as the
# ThreadSanitizer flavour builds, the other suites are left out of the build and of CTest. RESOURCE_LOCK names what
# the suite's tests share with other tests (the Windows flavour's one desktop): ctest runs no two of them at once.
# The test sources of one executable compile as one unit: each file repeats GoogleTest's and the standard library's
# templates, which one unit instantiates and optimises once. Test files therefore keep their file-local names
# distinct within their executable.
function(orb_unit_tests name)
  cmake_parse_arguments(ARG "THREADED" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE ORB_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/../shared/testdata"
                                             ORB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  if(ORB_THREADED_TESTS_ONLY AND NOT ARG_THREADED)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  set(lock "")
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${lock})
endfunction()

# orb_test_wanted(<var> [THREADED]): sets <var> to whether a test registered by hand (add_test) belongs to this
# build, by the same rule as orb_unit_tests.
function(orb_test_wanted var)
  cmake_parse_arguments(ARG "THREADED" "" "" ${ARGN})
  if(ORB_THREADED_TESTS_ONLY AND NOT ARG_THREADED)
    set(${var} OFF PARENT_SCOPE)
  else()
    set(${var} ON PARENT_SCOPE)
  endif()
endfunction()

# orb_skipped_test(<name> <reason>): a test that cannot run in this build is registered all the same and reported
# as skipped with its reason, so that a flavour never drops it silently.
function(orb_skipped_test name reason)
  add_test(NAME ${name} COMMAND sh -c "echo \"skipped: $1\"; exit 77" sh "${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# orb_native_host(<var> <reason-var>): whether programs that this machine's own compiler and interpreter make and
# run can load what this build makes. Not in a cross build, nor in a build for another word size (-m32); then
# <reason-var> says why, for orb_skipped_test.
function(orb_native_host var reason_var)
  set(native ON)
  set(reason "")
  if(CMAKE_CROSSCOMPILING)
    set(native OFF)
    set(reason "a cross build for ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}: this machine's compiler and interpreter cannot load its libraries")
  else()
    execute_process(COMMAND getconf LONG_BIT OUTPUT_VARIABLE host_bits OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed)
    math(EXPR build_bits "${CMAKE_SIZEOF_VOID_P} * 8")
    if(NOT failed AND NOT host_bits EQUAL build_bits)
      set(native OFF)
      set(reason "a ${build_bits}-bit build: this machine's compiler and interpreter make and run ${host_bits}-bit programs")
    endif()
  endif()
  set(${var} ${native} PARENT_SCOPE)
  set(${reason_var} "${reason}" PARENT_SCOPE)
endfunction()
