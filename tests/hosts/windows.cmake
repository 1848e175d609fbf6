# The Windows flavour's end-to-end tests (included by tests/CMakeLists.txt when cross-building for Windows).
#
# The exports: each DLL is PE32 for i386 and exports exactly what its .def file lists, names undecorated, Orbelin.dll
# with its ordinals. A C host compiled with MinGW loads Orbelin.dll by its path and asks the native Linux demo server
# (ORB_NATIVE_RELAYHUB, which scripts/build --windows builds in build/release) for every report kind over 127.0.0.1,
# draws a hall plan, calls from two threads, and leaves by CloseMonitor and FreeLibrary, by FreeLibrary alone, or by
# exit() with the library loaded while two threads call (wine_host.py starts the server and runs the host under
# Wine).
set(ORB_NATIVE_RELAYHUB "" CACHE FILEPATH "The native Linux relayhub the Windows hosts talk to")

set(hosts ${CMAKE_CURRENT_SOURCE_DIR}/hosts)
foreach(dll orbelin norvane travix32 qualmex32)
  get_target_property(def_sources ${dll} SOURCES)
  list(FILTER def_sources INCLUDE REGEX "\\.def$")
  add_test(NAME hosts.exports_${dll}
           COMMAND sh ${hosts}/check_exports.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:${dll}> ${def_sources})
endforeach()

# The library loaded with LoadLibrary by the C++ end-to-end suites that need no demo server: reports and faults
# against the kernel's own server half and raw sockets on loopback.
orb_unit_tests(orbelin_e2e_tests THREADED SOURCES report_test.cpp faults_test.cpp LIBS ${ORB_E2E_LIBS})
orb_e2e_target(orbelin_e2e_tests)

add_executable(orbelin_win32_host hosts/win32_host.c)
set_target_properties(orbelin_win32_host PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)
add_dependencies(orbelin_win32_host orbelin)

if(ORB_NATIVE_RELAYHUB)
  find_program(ORB_PYTHON3 python3 REQUIRED)
  foreach(mode close free exit)
    add_test(NAME hosts.win32_c_${mode}
             COMMAND ${ORB_PYTHON3} ${hosts}/wine_host.py --host $<TARGET_FILE:orbelin_win32_host>
                     --dll $<TARGET_FILE:orbelin> --relayhub ${ORB_NATIVE_RELAYHUB}
                     --emulator ${CMAKE_CROSSCOMPILING_EMULATOR} --mode ${mode})
    set_tests_properties(hosts.win32_c_${mode} PROPERTIES TIMEOUT 300)
  endforeach()
else()
  message(STATUS "No native relayhub (ORB_NATIVE_RELAYHUB): the Windows C host tests are left out")
endif()

# The release: `cmake --install` into a fresh prefix holds the DLLs, the header and the import libraries, a host links
# against it with -lorbelin and runs from its bin/, and cpack makes the zip.
add_test(NAME install.windows_release
         COMMAND sh ${hosts}/windows_install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_C_COMPILER}
                 ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_SOURCE_DIR})
set_tests_properties(install.windows_release PROPERTIES TIMEOUT 300)
