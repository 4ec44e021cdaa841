// The nvtool command line, apart from the program's entry so that it can be
// driven in-process (the fuzz target does).
#pragma once

// Runs the commands of argv[1..argc-1] left to right and returns the exit
// status: the last status-setting command's result (-1 when none ran, 255 to
// the shell), 1 after a usage error. argv[argc] need not be a null pointer.
int nvtool_main(int argc, char **argv);
