// The resource owners the library uses (from base) and small line helpers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "stream.h"
#include "unique_fd.h"

namespace nexcommon {

using base::open_file;
using base::open_pipe;
using base::UniqueFd;
using base::UniqueFile;
using base::UniquePipe;

// Reads one line into buf (at most size-1 characters, newline kept when it
// fits). The rest of an over-long line is discarded, so a long line never
// shows up as extra "lines". False at end of file.
bool read_line_cut(FILE *f, char *buf, int size);

// Copies src into dst of the given size, cut to size-1 characters.
void copy_cut(char *dst, std::size_t size, const char *src);

// The 512-byte command buffer of the shell helpers: formats the command
// (cut at 511 characters), echoes it when "/tmp/cmdprintout" exists and
// returns vsnprintf's length.
inline constexpr int kCmdSize = 512;
int format_command(char (&cmd)[kCmdSize], const char *format, va_list ap);

// Runs a fixed command text (through the shell when it needs one) and waits
// for it.
void run_command(const char *cmd);

}  // namespace nexcommon
