# Installs every library registered by vorn_add_library, its headers, a CMake package
# (find_package(Vorn CONFIG) -> Vorn::Core, ...) and one pkg-config file per library.
#
# Install components, one per kind of user (the Debian packages of VornPackage.cmake follow them):
#   runtime  the shared libraries themselves (libVornCore.so.0.2 ...)
#   dev      headers, the unversioned library links, the CMake package, pkg-config files, docs
#   tools    the programs (vorn-pcb-dump, vorn-demo)
get_property(vorn_libraries GLOBAL PROPERTY VORN_LIBRARIES)
set(VORN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vorn)

# Installed libraries find each other in the folder they lie in, wherever the prefix is: VornImport
# needs VornPCB and VornCore, and a program's own run path does not serve the needs of the
# libraries it loads (none in a folder the loader searches anyway: VORN_LIBRARY_RPATH).
set_target_properties(${vorn_libraries} PROPERTIES INSTALL_RPATH "${VORN_LIBRARY_RPATH}")

install(TARGETS ${vorn_libraries}
  EXPORT VornTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

install(EXPORT VornTargets NAMESPACE Vorn:: DESTINATION ${VORN_CMAKE_DIR} COMPONENT dev)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VornConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VornConfig.cmake INSTALL_DESTINATION ${VORN_CMAKE_DIR})
# Before 1.0 every minor release may change the interface, as the SONAME says (VORN_SOVERSION):
# 0.2.x satisfies a request for 0.2 (or for an older 0.2.y), never one for 0.1 or 0.3. From 1.0 on
# a major version keeps its interface. A request without a version takes any. The check also
# refuses a package built for another pointer size.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(vorn_version_compatibility SameMinorVersion)
else()
  set(vorn_version_compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VornConfigVersion.cmake
  COMPATIBILITY ${vorn_version_compatibility})
install(FILES ${PROJECT_BINARY_DIR}/VornConfig.cmake ${PROJECT_BINARY_DIR}/VornConfigVersion.cmake
  DESTINATION ${VORN_CMAKE_DIR} COMPONENT dev)

# The pkg-config files find the prefix from their own place, so an install with --prefix works.
file(RELATIVE_PATH pc_prefix_from_pcfiledir
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" pc_prefix_from_pcfiledir "${pc_prefix_from_pcfiledir}")
foreach(lib IN LISTS vorn_libraries)
  get_target_property(pc_name ${lib} VORN_PKGCONFIG_NAME)
  get_target_property(pc_description ${lib} VORN_PKGCONFIG_DESCRIPTION)
  get_target_property(pc_requires ${lib} VORN_PKGCONFIG_REQUIRES)
  if(NOT pc_requires)
    set(pc_requires "")
  endif()
  set(pc_library ${lib})
  # A static archive brings its own dependencies (pkg-config --static), the flag that links its
  # entry object, and the definition that empties its export macro.
  set(pc_requires_private "")
  set(pc_libs "")
  set(pc_libs_private "")
  set(pc_cflags "")
  if(NOT BUILD_SHARED_LIBS)
    foreach(field IN ITEMS requires_private libs libs_private)
      string(TOUPPER ${field} property)
      get_target_property(value ${lib} VORN_PKGCONFIG_${property})
      if(value)
        set(pc_${field} "${value}")
      endif()
    endforeach()
    if(pc_libs)
      set(pc_libs " ${pc_libs}")
    endif()
    get_target_property(static_define ${lib} VORN_STATIC_DEFINE)
    set(pc_cflags " -D${static_define}")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vorn.pc.in ${PROJECT_BINARY_DIR}/${pc_name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc_name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT dev)
endforeach()
