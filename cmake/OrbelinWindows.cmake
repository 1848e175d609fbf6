# What the Windows flavour (cmake/mingw-w64-i686.cmake) adds to the build: GoogleTest from the distribution's
# sources, every program and DLL in one folder (bin/, where Windows looks for a program's DLLs), the Windows
# libraries the platform layer uses, and the version Windows headers see.
set(ORB_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources built for the target")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORB_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# Windows 7 and later: SRWLOCK, condition variables, ReplaceFileW, WIC.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
