# Cross build for the router's processor: 32-bit big-endian MIPS (o32), with
# Debian's cross compiler (g++-mips-linux-gnu).
#
# Libraries the toolchain does not bring (json-c, zlib, libcrypt, GoogleTest)
# come from the sysroot that scripts/mips-sysroot.sh builds from Debian's
# sources: NEX_MIPS_SYSROOT (cache or environment variable), by default
# build-mips-sysroot/root in the source tree. Programs run through qemu-mips
# user emulation with that sysroot as its library prefix (CTest and test
# discovery use it as the emulator).
#
#   cmake -S . -B build-mips -DCMAKE_TOOLCHAIN_FILE=cmake/mips-linux-gnu.cmake

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(NEX_CROSS_TRIPLE mips-linux-gnu)

set(CMAKE_C_COMPILER ${NEX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${NEX_CROSS_TRIPLE}-g++)

if(NOT NEX_MIPS_SYSROOT)
  if(DEFINED ENV{NEX_MIPS_SYSROOT})
    set(NEX_MIPS_SYSROOT "$ENV{NEX_MIPS_SYSROOT}")
  else()
    set(NEX_MIPS_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-mips-sysroot/root")
  endif()
endif()
get_filename_component(NEX_MIPS_SYSROOT "${NEX_MIPS_SYSROOT}" ABSOLUTE)
set(NEX_MIPS_SYSROOT "${NEX_MIPS_SYSROOT}" CACHE PATH "Sysroot of the MIPS build's libraries")
# try_compile projects read this file again and need the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NEX_MIPS_SYSROOT)

# Headers and libraries from the cross C library and the sysroot only; tools
# from the host.
set(CMAKE_FIND_ROOT_PATH "${NEX_MIPS_SYSROOT}" /usr/${NEX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The router's C library (musl) has 64-bit off_t and time_t on 32-bit
# processors; glibc gives them only on request.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")

# Headers and libraries named without a package (crypt.h, -lcrypt), and the
# libraries the project's shared libraries need when a program links them.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${NEX_MIPS_SYSROOT}/usr/include")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${NEX_MIPS_SYSROOT}/usr/include")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT
      "-L${NEX_MIPS_SYSROOT}/usr/lib -Wl,-rpath-link,${NEX_MIPS_SYSROOT}/usr/lib")
endforeach()

# pkg-config files of the sysroot say prefix=/usr; their paths are taken inside it.
set(ENV{PKG_CONFIG_LIBDIR} "${NEX_MIPS_SYSROOT}/usr/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${NEX_MIPS_SYSROOT}")
unset(ENV{PKG_CONFIG_PATH})

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-mips-static -L "${NEX_MIPS_SYSROOT}")
