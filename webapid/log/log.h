// The daemon's diagnostic log: "/tmp/webmgmt.log" rotated to "/tmp/webmgmt.log.tmp"
// at 102400 bytes, or standard output in foreground mode.
#pragma once

#include <cstddef>
#include <string>

namespace webapid {

// Diagnostic lines are formatted into a buffer of this size, so longer lines are cut.
inline constexpr int kLogLineSize = 16384;

// Switches the destination to standard output (foreground mode) and back to the
// log file.
void log_to_stdout();
void log_to_file();

// Writes one finished line to the current destination. File lines are held
// until log_flush (or until 16384 bytes are pending).
void log_write(const char *text);
// Writes the held lines; called at the end of every loop turn and before a
// handler runs, so a handler that never returns leaves its request in the log.
void log_flush();

// Formats "[func :site][time]" + fmt (with "ERROR:" in front when error is set)
// and hands the line to log_write.
void log_line(const char *func, int site, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
void log_error(const char *func, int site, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// The last max_bytes (at most) of the log file and the one rotated before it,
// held lines written first; "" in foreground mode. cut tells whether older text
// was left out (the first line may then be a part of one).
std::string log_recent(size_t max_bytes, bool &cut);

// Lets a test or benchmark redirect the file log (default "/tmp/webmgmt.log").
void log_set_path(const char *path);

}  // namespace webapid
