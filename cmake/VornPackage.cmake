# Debian packages through CPack, one per install component of VornInstall.cmake:
#
#   libvorncore<SOVERSION>  runtime  the shared libraries (libVornCore.so.0.2, libVornPCB.so.0.2,
#                                    libVornImport.so.0.2), the only package a program needs
#   libvorn-dev             dev      headers, the unversioned library links, the CMake package, the
#                                    pkg-config files, the guide, the format, the API reference
#   vorn-tools              tools    vorn-pcb-dump and vorn-demo
#
# and a debug-symbol package (-dbgsym) beside each package that holds binaries, which are stripped.
#
# Each package carries the license as /usr/share/doc/<package>/copyright and the Debian changelog
# (cmake/debian/changelog.in) as changelog.Debian.gz there. The packages install to /usr: the
# "package" preset configures with -DCMAKE_INSTALL_PREFIX=/usr, so that the libraries go to the
# multiarch folder (/usr/lib/<triplet>) and carry no run path, with -DVORN_BUILD_DOCS=ON for the
# API reference, and with debug information for the debug-symbol packages;
# `cmake --workflow --preset package` builds them (scripts/check-packages.sh does it, runs lintian
# on them and tests them).

get_property(vorn_libraries GLOBAL PROPERTY VORN_LIBRARIES)
# Debian names the package of a shared library after its SONAME, so that a new SONAME is a new
# package that can be installed beside the old one: libVornCore.so.0.2 is in libvorncore0.2. The
# three libraries share one SONAME version and one package, named after VornCore, which the other
# two are built on.
string(TOLOWER libVornCore${VORN_SOVERSION} vorn_runtime_package)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR "The Vorn developers")
# The project's address, which the README names.
set(CPACK_PACKAGE_CONTACT "The Vorn developers <vorn-developers@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_COMPONENTS_ALL runtime dev tools)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A cross build's packages are for its target, not for the building host: the Debian name of the
# target's multiarch folder.
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
  find_program(VORN_DPKG_ARCHITECTURE dpkg-architecture)
  if(VORN_DPKG_ARCHITECTURE)
    execute_process(
      COMMAND ${VORN_DPKG_ARCHITECTURE} -qDEB_HOST_ARCH -t ${CMAKE_LIBRARY_ARCHITECTURE}
      OUTPUT_VARIABLE vorn_deb_architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(vorn_deb_architecture)
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${vorn_deb_architecture})
    endif()
  endif()
endif()
# The C and C++ runtimes and zlib, found by dpkg-shlibdeps with their versions. The packages'
# own libraries are found in the build tree; the dependencies between the packages are exact.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(vorn_library_dirs "")
foreach(lib IN LISTS vorn_libraries)
  get_target_property(dir ${lib} BINARY_DIR)
  list(APPEND vorn_library_dirs ${dir})
endforeach()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${vorn_library_dirs})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${vorn_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The loader's cache is renewed by dpkg's ldconfig trigger, not by maintainer scripts. CPack writes
# a postinst and a postrm that call ldconfig unless the package brings its own: the two names are
# given without a file behind them, so that the package has no maintainer script at all.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers
  ${PROJECT_BINARY_DIR}/debian-no-script/postinst ${PROJECT_BINARY_DIR}/debian-no-script/postrm)
# A shlibs file in the package of the libraries (the only one holding any), so that packages
# built against them depend on it, at this exact version: before 1.0 any release may change the
# interface.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
# A description's first line is the package's summary.
string(CONCAT CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "foundation libraries of a real-time 3D engine\n"
  "VornCore: 3D math, containers and strings, search paths and files, a\n"
  "serialisation buffer, zlib compression, data objects, profilers and the log.\n"
  "VornPCB: the model-file loader and writer. VornImport: the plug-in base of\n"
  "model importers.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvorn-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
string(CONCAT CPACK_COMPONENT_DEV_DESCRIPTION
  "foundation libraries of a real-time 3D engine - development files\n"
  "Headers, the CMake package (find_package(Vorn): Vorn::Core, Vorn::PCB,\n"
  "Vorn::Import), pkg-config files, the guide, the model-file format and the\n"
  "API reference (HTML).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vorn-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
string(CONCAT CPACK_COMPONENT_TOOLS_DESCRIPTION
  "programs of the Vorn engine libraries\n"
  "vorn-pcb-dump prints a model file's header and records; vorn-demo runs the\n"
  "libraries end to end (a save and load through a compressed file, a model\n"
  "import).")

# The binaries are stripped into the packages; their debug information goes to the debug-symbol
# packages (libvorncore0.2-dbgsym, vorn-tools-dbgsym), found by the binaries' build IDs.
set(CPACK_DEBIAN_RUNTIME_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_TOOLS_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/repair-dbgsym.cmake)

# The Debian changelog, compressed as Debian wants it (gzip -9, no name or time stamp in it).
set(vorn_deb_version ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(vorn_changelog ${PROJECT_BINARY_DIR}/debian/changelog.Debian)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${vorn_changelog} @ONLY)
find_program(VORN_GZIP gzip)
if(VORN_GZIP)
  add_custom_command(OUTPUT ${vorn_changelog}.gz
    COMMAND ${VORN_GZIP} -9 -n -c ${vorn_changelog} > ${vorn_changelog}.gz
    DEPENDS ${vorn_changelog} VERBATIM)
  add_custom_target(vorn_debian_changelog ALL DEPENDS ${vorn_changelog}.gz)
endif()

# The license and the changelog of each package, where Debian keeps them. Only a component's own
# install (as CPack makes one per package) places them: a plain install into a prefix gets the one
# copy of the license in the documentation folder.
foreach(component runtime dev tools)
  string(TOUPPER ${component} upper)
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir}
    RENAME copyright COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(VORN_GZIP)
    install(FILES ${vorn_changelog}.gz DESTINATION ${doc_dir} COMPONENT ${component}
      EXCLUDE_FROM_ALL)
  endif()
endforeach()

# Every install rule belongs to a package; one without a component would be packaged nowhere.
get_cmake_property(vorn_install_components COMPONENTS)
list(REMOVE_ITEM vorn_install_components ${CPACK_COMPONENTS_ALL})
if(vorn_install_components)
  message(WARNING "Install components in no Debian package: ${vorn_install_components}")
endif()

include(CPack)
