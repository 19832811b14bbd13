# Installs every library registered by vorn_add_library, its headers, a CMake package
# (find_package(Vorn CONFIG) -> Vorn::Core, ...) and one pkg-config file per library.
get_property(vorn_libraries GLOBAL PROPERTY VORN_LIBRARIES)
set(VORN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vorn)

install(TARGETS ${vorn_libraries}
  EXPORT VornTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT VornTargets NAMESPACE Vorn:: DESTINATION ${VORN_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VornConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VornConfig.cmake INSTALL_DESTINATION ${VORN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VornConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VornConfig.cmake ${PROJECT_BINARY_DIR}/VornConfigVersion.cmake
  DESTINATION ${VORN_CMAKE_DIR})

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
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vorn.pc.in ${PROJECT_BINARY_DIR}/${pc_name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc_name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
