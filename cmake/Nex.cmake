# Small helpers shared by every directory.

# nex_gtest(NAME SOURCES src... LIBS lib...)
# A GoogleTest executable registered with CTest. Tests here must not touch
# fixed paths of the host; those run inside a board (see nex_gtest_in_board).
function(nex_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()

# nex_gtest_in_board(NAME SOURCES src... LIBS lib...)
# A GoogleTest executable that reads or writes fixed paths (/etc, /tmp, /var,
# /webs, /proc fixtures, the message queue): CTest runs it inside a fresh
# simulated board through tests/in-board.
function(nex_gtest_in_board name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/in-board $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS board TIMEOUT 300)
endfunction()

# nex_stub_program(NAME) -- a program that is not built yet says so and fails.
function(nex_stub_program name)
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${name}_stub.c)
  file(WRITE ${src} "#include <stdio.h>\nint main(void) { fputs(\"${name}: not built yet\\n\", stderr); return 1; }\n")
  add_executable(${name} ${src})
endfunction()
