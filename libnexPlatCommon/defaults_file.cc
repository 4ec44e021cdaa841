/*
 * Reads the factory defaults file through a 1024-byte line buffer. read_file skips lines until one
 * that is not ignored passes is_header, then splits each later non-ignored line with parse_entry
 * and hands it to the callback in file order. A line that overflows the buffer stops the read:
 * before the header it counts as no header, after it as a bad line.
 */
#include "defaults_file.h"

#include <cstring>

namespace platform::defaults {
namespace {

enum class Read { kEnd, kLine, kTooLong };

// One line into the line buffer. A piece that fills the buffer without a line
// end is the start of a line too long for it.
Read read_line(FILE *f, char (&line)[kLineBuffer])
{
    if (!std::fgets(line, sizeof line, f)) return Read::kEnd;
    size_t n = std::strlen(line);
    // Only a full buffer can hold a cut line: 1022 characters plus a line feed fill all 1023
    // places yet end in '\n', so they are a whole line.
    if (n == sizeof line - 1 && line[n - 1] != '\n' && !std::feof(f)) return Read::kTooLong;
    return Read::kLine;
}

}  // namespace

bool is_ignored(std::string_view line)
{
    return !line.empty() && (line[0] == '\n' || line[0] == '\r' || line[0] == '#');
}

bool is_header(std::string_view line)
{
    return line.substr(0, 9) == "Default\r\n" || line.substr(0, 8) == "Default\n";
}

bool parse_entry(std::string_view line, Entry &out)
{
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view value = line.substr(eq + 1);
    size_t end = value.find('\r');
    if (end == std::string_view::npos) end = value.find('\n');
    out.name = std::string(line.substr(0, eq));
    out.value = std::string(value.substr(0, end));
    return true;
}

ReadStatus read_file(FILE *f, const std::function<void(const Entry &)> &set, std::string &bad)
{
    char line[kLineBuffer];
    Read got = Read::kEnd;
    bool header = false;
    while (!header && (got = read_line(f, line)) == Read::kLine)
        header = !is_ignored(line) && is_header(line);
    if (!header) return ReadStatus::kNoHeader;

    while ((got = read_line(f, line)) != Read::kEnd) {
        // Only a whole line may be skipped as ignored; a too-long line starting with '#' still
        // ends the read as bad.
        if (got == Read::kLine && is_ignored(line)) continue;
        Entry e;
        if (got == Read::kTooLong || !parse_entry(line, e)) {
            bad = line;
            return ReadStatus::kBadLine;
        }
        set(e);
    }
    return ReadStatus::kOk;
}

}  // namespace platform::defaults
