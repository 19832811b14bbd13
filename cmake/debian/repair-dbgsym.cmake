# CPack post-build script: makes the debug-symbol packages (*.ddeb) that CPack writes into ones
# dpkg and lintian take. CPack lists their files in md5sums under the absolute path of its staging
# folder, marks the .debug files executable and leaves them without a documentation folder. Each
# one is unpacked, its md5sums written with the packaged paths, the .debug files made plain files
# and /usr/share/doc/<package>-dbgsym made a link to the documentation of the package it serves
# (on which it depends exactly), as Debian's own debug-symbol packages have it, and packed again.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  get_filename_component(name ${package} NAME)
  string(REGEX REPLACE "_.*$" "" debug_name ${name})
  string(REGEX REPLACE "-dbgsym$" "" served ${debug_name})
  set(root ${CPACK_TOPLEVEL_DIRECTORY}/repair/${debug_name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}/repair)
  execute_process(COMMAND ${DPKG_DEB} -R ${package} ${root} COMMAND_ERROR_IS_FATAL ANY)

  file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE ${root} ${root}/usr/*)
  list(SORT debug_files)
  set(md5sums "")
  foreach(file IN LISTS debug_files)
    file(CHMOD ${root}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 ${root}/${file} sum)
    string(APPEND md5sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE ${root}/DEBIAN/md5sums "${md5sums}")

  file(MAKE_DIRECTORY ${root}/usr/share/doc)
  file(CREATE_LINK ${served} ${root}/usr/share/doc/${debug_name} SYMBOLIC)

  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -b ${root} ${package}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${root})
endforeach()
