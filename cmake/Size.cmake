# The size of what the firmware ships.
#
# NEX_SMALL compiles for size (-Os), places each function and datum in a
# section of its own and lets the linker drop those nothing uses. On by
# default in cross builds (the router's flash is the scarce resource there;
# OpenWrt's own flags are -Os as well), off on the host, whose benchmarks
# measure speed.
# NEX_STATIC_CXX_RUNTIME links the C++ runtime (libstdc++, libgcc) into every
# program and library instead of loading the shared one, its symbols kept
# private to each file; `make sizes` shows which of the two is smaller.
if(CMAKE_CROSSCOMPILING)
  set(nex_small_default ON)
else()
  set(nex_small_default OFF)
endif()
option(NEX_SMALL "Compile for size (-Os)" ${nex_small_default})
option(NEX_STATIC_CXX_RUNTIME "Link the C++ runtime into each program and library" OFF)

if(NEX_SMALL AND NOT NEX_SANITIZE)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(LINKER:--gc-sections)
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-Os -g -DNDEBUG")
    set(CMAKE_${lang}_FLAGS_RELEASE "-Os -DNDEBUG")
  endforeach()
endif()
if(NEX_STATIC_CXX_RUNTIME)
  # Each file then has its own operator new, which the tests' allocation
  # failures (base/fail_alloc.cc) cannot replace: deliverables only.
  if(BUILD_TESTING)
    message(FATAL_ERROR "NEX_STATIC_CXX_RUNTIME builds the deliverables only: add -DBUILD_TESTING=OFF")
  endif()
  add_link_options(-static-libstdc++ -static-libgcc LINKER:--exclude-libs,ALL)
  # A terminate handler without the demangler (cmake/quiet_terminate.cc), taken
  # before the runtime's own.
  add_library(nex_quiet_terminate STATIC ${CMAKE_CURRENT_LIST_DIR}/quiet_terminate.cc)
  link_libraries(nex_quiet_terminate)
  add_link_options(LINKER:--undefined=_ZN9__gnu_cxx27__verbose_terminate_handlerEv)
endif()
