# Installation and packaging (included last by the top-level CMakeLists.txt, once every target exists).
#
# `cmake --install <build> [--prefix P]` puts under the prefix (GNU directory names):
#   lib/      liborbelin.so.7 with its soname links, and the stand-ins libnorvane, libqualmex32, libtravix32
#   include/  orbelin.h and the stand-ins' C headers (norvane.h, qualmex32.h, travix32.h)
#   bin/      relayhub (the demo central server) and orbelin-report (a host program)
#   lib/pkgconfig/orbelin.pc, lib/cmake/Orbelin/ (find_package(Orbelin) gives Orbelin::orbelin and the stand-ins as
#   Orbelin::norvane, Orbelin::qualmex32, Orbelin::travix32), share/doc/orbelin/ (README, the wire and report formats)
# Installed binaries find their libraries relative to themselves unless the library folder is a system one.
# `cpack` in the build folder makes a Debian package of the same under /usr.
set(CMAKE_INSTALL_DOCDIR share/doc/orbelin CACHE PATH "Documents (share/doc/orbelin)")
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORB_INSTALLED_LIBRARIES orbelin norvane qualmex32 travix32)
set(ORB_INSTALLED_PROGRAMS relayhub orbelin-report)

list(FIND CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" orb_system_libdir)
if(orb_system_libdir EQUAL -1 AND NOT IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  file(RELATIVE_PATH orb_bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
  set_target_properties(orbelin PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(${ORB_INSTALLED_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/${orb_bin_to_lib}")
endif()

install(TARGETS ${ORB_INSTALLED_LIBRARIES} EXPORT OrbelinTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS ${ORB_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
    ${CMAKE_SOURCE_DIR}/include/orbelin.h
    ${CMAKE_SOURCE_DIR}/netlibs/norvane/include/norvane.h
    ${CMAKE_SOURCE_DIR}/netlibs/qualmex/include/qualmex32.h
    ${CMAKE_SOURCE_DIR}/netlibs/travix/include/travix32.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES
    ${CMAKE_SOURCE_DIR}/README.md
    ${CMAKE_SOURCE_DIR}/netlibs/norvane/FORMAT.md
    ${CMAKE_SOURCE_DIR}/tools/relayhub/REPORTS.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# pkg-config: paths relative to the file itself, so that the tree may be installed under any prefix.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ORB_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(ORB_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH orb_pc_to_prefix "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
  set(ORB_PC_LIBDIR "\${pcfiledir}/${orb_pc_to_prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(ORB_PC_INCLUDEDIR "\${pcfiledir}/${orb_pc_to_prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/orbelin.pc.in ${CMAKE_BINARY_DIR}/orbelin.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orbelin.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(ORB_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orbelin)
install(EXPORT OrbelinTargets NAMESPACE Orbelin:: DESTINATION ${ORB_CMAKE_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OrbelinConfig.cmake.in
  ${CMAKE_BINARY_DIR}/OrbelinConfig.cmake INSTALL_DESTINATION ${ORB_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrbelinConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OrbelinConfig.cmake ${CMAKE_BINARY_DIR}/OrbelinConfigVersion.cmake
  DESTINATION ${ORB_CMAKE_PACKAGE_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbelin)
set(CPACK_PACKAGE_VENDOR Orbelin)
set(CPACK_PACKAGE_CONTACT "Orbelin developers <orbelin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Monitoring-report client library of a restaurant point-of-sale network")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
