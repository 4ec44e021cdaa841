# Install rules: the firmware's layout.
#
#   /usr/sbin           the programs
#   /usr/lib            the shared libraries (file named by their soname)
#   /usr/include        their public headers
#   /usr/lib/pkgconfig  one pkg-config file per library
#   /etc/init.d         procd init scripts of the daemons (package/files/*.init)
#   /webs               the browser interface, compressed
#   /etc/lighttpd       the front server's configuration
#
# Components: "runtime" (programs, libraries, init scripts) and "dev" (headers,
# pkg-config files, unversioned development links). The `uci` command is only
# installed on request (component "uci"): the platform ships its own. Built
# against the platform's UCI library (NEX_PLATFORM_UCI), neither our libuci
# nor the command exists here, and libnvtrans names -luci to its users.
set(CMAKE_INSTALL_LIBDIR lib CACHE PATH "Library directory below the prefix")
include(GNUInstallDirs)

set(NEX_VERSION 1.0.0)

set(nex_programs webapid sysctld nvtool wpsextend resetwatch brprobe macwriter)
set(nex_daemons sysctld webapid resetwatch)

# libnvtrans's users link the UCI library too: ours has a pkg-config file, the
# platform's is named by its link flag.
if(NEX_PLATFORM_UCI)
  set(nvtrans_requires "")
  set(nex_libs_private_nvtrans -luci)
else()
  set(nvtrans_requires libuci)
endif()

# target | pkg-config name | link name | Requires.private | description
# (the headers installed are the ones the library declares public with
# nex_library_interface, also those its export check reads)
set(nex_libraries
  "nvtrans|libnvtrans|nvtrans|${nvtrans_requires}|NVRAM-name to UCI translation"
  "qvnexnvram|libqvnexnvram|qvnexnvram|libnvtrans|Classic nvram API"
  "qvnexflashapi|libqvnexflashapi|qvnexflashapi||Byte ranges of named MTD partitions"
  "nexcommon|libnexcommon|nexcommon||Common system library of the management programs"
  "nexPlatCommon|libnexPlatCommon|nexPlatCommon|libqvnexnvram,libnvtrans,libnexcommon|Platform library: configuration access, factory MACs, link status")
if(NOT NEX_PLATFORM_UCI)
  list(APPEND nex_libraries "libuci|libuci|uci||UCI configuration store")
endif()

# Libraries get the programs' mode whatever the host's CMake defaults to
# (Debian's installs them without execute bits).
set(nex_program_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)

install(TARGETS ${nex_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT runtime)
if(NOT NEX_PLATFORM_UCI)
  install(TARGETS uci RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT uci EXCLUDE_FROM_ALL)
endif()

foreach(row IN LISTS nex_libraries)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 target)
  list(GET row 1 pc_name)
  list(GET row 2 pc_link)
  list(GET row 3 pc_requires)
  list(GET row 4 pc_description)
  string(REPLACE "," " " pc_requires "${pc_requires}")
  set(pc_libs_private "${nex_libs_private_${target}}")
  get_target_property(headers ${target} NEX_PUBLIC_HEADERS)

  install(TARGETS ${target}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} PERMISSIONS ${nex_program_mode}
                  COMPONENT runtime NAMELINK_COMPONENT dev)
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/library.pc.in
                 ${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()

foreach(daemon IN LISTS nex_daemons)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/package/files/${daemon}.init
          DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/init.d RENAME ${daemon} COMPONENT runtime)
endforeach()
# sysctld's start-up step before the network: a change still awaiting
# confirmation is undone.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/package/files/rollback.init
        DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/init.d RENAME rollback COMPONENT runtime)

# The browser interface under /webs: every file of ui/ but its README, stored
# gzip-compressed (NAME.gz) for the front server to send as it is; the upload
# script stays as it is. The front server's configuration is the simulated
# board's own (/etc/lighttpd: the /api proxy to port 81 with its "IP-FROM"
# rule, the upload path, the compressed files), copied as the tests run it.
set(nex_ui_dir ${PROJECT_SOURCE_DIR}/ui)
set(nex_webs_dir ${PROJECT_BINARY_DIR}/webs)
file(GLOB_RECURSE nex_ui_files CONFIGURE_DEPENDS RELATIVE ${nex_ui_dir} ${nex_ui_dir}/*)
set(nex_ui_compressed "")
foreach(f IN LISTS nex_ui_files)
  if(f STREQUAL "README.md" OR f MATCHES "^cgi-bin/")
    continue()
  endif()
  add_custom_command(OUTPUT ${nex_webs_dir}/${f}.gz
    COMMAND sh -c "mkdir -p \"$(dirname \"$2\")\" && gzip -9 -n -c \"$1\" >\"$2.tmp\" && mv \"$2.tmp\" \"$2\""
            sh ${nex_ui_dir}/${f} ${nex_webs_dir}/${f}.gz
    DEPENDS ${nex_ui_dir}/${f} VERBATIM)
  list(APPEND nex_ui_compressed ${nex_webs_dir}/${f}.gz)
endforeach()
add_custom_target(webs ALL DEPENDS ${nex_ui_compressed})
install(DIRECTORY ${nex_webs_dir}/ DESTINATION /webs COMPONENT runtime)
install(DIRECTORY ${nex_ui_dir}/cgi-bin/ DESTINATION /webs/cgi-bin
        FILE_PERMISSIONS ${nex_program_mode} COMPONENT runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sim/rootfs/etc/lighttpd/
        DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/lighttpd COMPONENT runtime)
