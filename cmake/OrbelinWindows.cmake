# What the Windows flavour (cmake/mingw-w64-i686.cmake) adds to the build: GoogleTest from the distribution's
# sources, every program and DLL in one folder (bin/, where Windows looks for a program's DLLs), the Windows
# libraries the platform layer uses, and the version Windows headers see.
set(ORB_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources built for the target")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORB_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The process-wide runtime DLLs every module uses (see the toolchain file), beside the programs and in the release.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_dw2-1.dll
                OUTPUT_VARIABLE orb_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(ORB_WINPTHREAD_DLL libwinpthread-1.dll PATHS ${CMAKE_FIND_ROOT_PATH}/lib ${CMAKE_FIND_ROOT_PATH}/bin
          NO_DEFAULT_PATH REQUIRED)
set(ORB_RUNTIME_DLLS ${orb_libgcc} ${ORB_WINPTHREAD_DLL})
file(COPY ${ORB_RUNTIME_DLLS} DESTINATION ${CMAKE_BINARY_DIR}/bin)
# Windows 8 and later: WaitOnAddress (the platform's waits), SRWLOCK, ReplaceFileW, WIC.
add_compile_definitions(_WIN32_WINNT=0x0602 WINVER=0x0602 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)

# orb_windows_dll(<target> <DLL name without .dll> <.def file>)
# Names the DLL as its hosts load it (no "lib" prefix) and exports exactly what the .def file lists. The import
# library keeps the target's name (lib<target>.dll.a).
function(orb_windows_dll target name def)
  target_sources(${target} PRIVATE ${def})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} PREFIX "" IMPORT_PREFIX lib IMPORT_SUFFIX .dll.a
                                             ARCHIVE_OUTPUT_NAME ${target} LINK_DEPENDS ${def})
endfunction()
