// Lines of the factory defaults file "/webs/default.cfg": a "Default" header,
// then NAME=VALUE lines; comment and empty lines anywhere.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace platform::defaults {

// Lines are read into this buffer: a line must stay below 1023 characters.
constexpr int kLineBuffer = 1024;

// A line that starts with a line feed, a carriage return or "#".
bool is_ignored(std::string_view line);

// "Default" ended by CRLF or LF.
bool is_header(std::string_view line);

struct Entry {
    std::string name;
    std::string value;
};

// NAME runs to the first "="; VALUE from after it to the first carriage
// return, else the first line feed, else the end. false without "=".
bool parse_entry(std::string_view line, Entry &out);

enum class ReadStatus { kOk, kNoHeader, kBadLine };

// Reads a whole defaults file: ignored lines up to the header, then every
// entry, handed to set in file order. kNoHeader: the file ends, or holds a
// line too long for the buffer, before its header. kBadLine: a line without
// "=", or one of 1023 characters or more (never read on as lines of its
// own); set has had the entries before it and bad holds what the buffer took
// of the line.
ReadStatus read_file(FILE *f, const std::function<void(const Entry &)> &set, std::string &bad);

}  // namespace platform::defaults
