# The release a Windows developer takes (included last by the top-level CMakeLists.txt in the Windows flavour).
#
# `cmake --install build/windows [--prefix P]` puts under the prefix:
#   bin/      Orbelin.dll and the stand-ins Norvane.dll, Travix32.dll, Qualmex32.dll, with the two runtime DLLs they
#             share (libgcc_s_dw2-1.dll, libwinpthread-1.dll; the C++ library is linked into each): nothing else
#             is needed beside the system's own DLLs
#   lib/      liborbelin.dll.a and the stand-ins' import libraries, for MinGW hosts that link with -lorbelin (other
#             compilers' hosts load the DLL with LoadLibrary and GetProcAddress, by name or ordinal)
#   include/  orbelin.h
#   share/doc/orbelin/  README.md
# `cpack` in the build folder makes a zip of the same (Orbelin-<version>-win32.zip).
install(TARGETS orbelin norvane qualmex32 travix32
  RUNTIME DESTINATION bin
  ARCHIVE DESTINATION lib)
install(FILES ${ORB_RUNTIME_DLLS} DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/include/orbelin.h DESTINATION include)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/orbelin)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Orbelin)
set(CPACK_PACKAGE_VENDOR Orbelin)
set(CPACK_SYSTEM_NAME win32)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Monitoring-report client library of a restaurant point-of-sale network")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
