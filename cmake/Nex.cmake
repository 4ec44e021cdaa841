# Small helpers shared by every directory.

# nex_library_interface(TARGET HEADERS header...)
# What the shared library TARGET shows its users: only its public headers,
# copied to an include directory of their own in the build tree (the library's
# sources keep their own directory, privately). The headers are compiled as C
# with every build, and a test checks that the library exports exactly the
# functions and data they mark with their *_API macro. The install rules take
# the same headers from the target's NEX_PUBLIC_HEADERS property.
function(nex_library_interface target)
  cmake_parse_arguments(I "" "" "HEADERS" ${ARGN})
  set(dir ${PROJECT_BINARY_DIR}/interface/${target})
  set(includes "")
  set(paths "")
  foreach(header ${I_HEADERS})
    get_filename_component(name ${header} NAME)
    get_filename_component(path ${header} ABSOLUTE)
    configure_file(${path} ${dir}/${name} COPYONLY)
    string(APPEND includes "#include \"${name}\"\n")
    list(APPEND paths ${path})
  endforeach()
  target_include_directories(${target} PUBLIC ${dir} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(TARGET ${target} PROPERTY NEX_PUBLIC_HEADERS ${paths})

  set(check ${CMAKE_CURRENT_BINARY_DIR}/${target}_header_check.c)
  file(CONFIGURE OUTPUT ${check}
       CONTENT "/* The public headers of ${target} compile as C. */\n${includes}typedef int nex_${target}_headers_are_c;\n")
  add_library(${target}_header_check OBJECT ${check})
  target_include_directories(${target}_header_check PRIVATE ${dir})
  add_dependencies(${target} ${target}_header_check)

  if(BUILD_TESTING)
    add_test(NAME ${target}_exports
             COMMAND ${PROJECT_SOURCE_DIR}/cmake/check_exports.py $<TARGET_FILE:${target}> ${paths})
    set_tests_properties(${target}_exports PROPERTIES LABELS unit)
  endif()
endfunction()

# The executable of a GoogleTest program (see nex_gtest and nex_gtest_in_board).
function(nex_gtest_executable name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${T_INCLUDES})
  target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
endfunction()

# nex_gtest(NAME SOURCES src... LIBS lib... [INCLUDES dir...] [DEFINITIONS def...]
#           [DEPENDS target...])
# A GoogleTest executable registered with CTest. Tests here must not touch
# fixed paths of the host; those run inside a board (see nex_gtest_in_board).
# Nothing is built unless tests are (BUILD_TESTING).
function(nex_gtest name)
  if(BUILD_TESTING)
    nex_gtest_executable(${name} ${ARGN})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
  endif()
endfunction()

# nex_gtest_in_board(NAME ...) -- arguments as nex_gtest.
# A GoogleTest executable that reads or writes fixed paths (/etc, /tmp, /var,
# /webs, /proc fixtures, the message queue): CTest runs it inside a fresh
# simulated board through tests/in-board.
function(nex_gtest_in_board name)
  if(BUILD_TESTING)
    nex_gtest_executable(${name} ${ARGN})
    nex_program_path(program ${name})
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/in-board ${program})
    set_tests_properties(${name} PROPERTIES LABELS board TIMEOUT 300)
  endif()
endfunction()

# nex_program_path(VAR TARGET) -- sets VAR to the command that runs executable
# TARGET on this host: the program itself, or in a cross build its launcher in
# build/bin (see nex_program_launchers).
function(nex_program_path var target)
  if(CMAKE_CROSSCOMPILING)
    set(${var} ${PROJECT_BINARY_DIR}/bin/$<TARGET_FILE_NAME:${target}> PARENT_SCOPE)
  else()
    set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
  endif()
endfunction()

function(_nex_targets_in dir var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _nex_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

# nex_program_launchers() -- in a cross build, writes build/bin/NAME for every
# executable: a shell script that runs the target's program through
# CMAKE_CROSSCOMPILING_EMULATOR with the arguments given. The emulator is
# started through a link named after the program (build/emulator/NAME), so
# the process is called NAME as on the device (pidof, killall). Called once,
# after every directory is added.
function(nex_program_launchers)
  # A cross build without an emulator (a firmware build) runs nothing here.
  if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  endif()
  list(POP_FRONT CMAKE_CROSSCOMPILING_EMULATOR emulator)
  set(emulator_args "")
  foreach(arg IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND emulator_args " \"${arg}\"")
  endforeach()
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/emulator)
  _nex_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(name ${t} OUTPUT_NAME)
    if(NOT name)
      set(name ${t})
    endif()
    file(CREATE_LINK ${emulator} ${PROJECT_BINARY_DIR}/emulator/${name} SYMBOLIC)
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/bin/${name}
         CONTENT "#!/bin/sh\nexec \"${PROJECT_BINARY_DIR}/emulator/${name}\"${emulator_args} \"$<TARGET_FILE:${t}>\" \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)
  endforeach()
endfunction()
