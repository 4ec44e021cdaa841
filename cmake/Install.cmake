# Install rules: the firmware's layout.
#
#   /usr/sbin           the programs
#   /usr/lib            the shared libraries (file named by their soname)
#   /usr/include        their public headers
#   /usr/lib/pkgconfig  one pkg-config file per library
#   /etc/init.d         procd init scripts of the daemons (package/files/*.init)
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
