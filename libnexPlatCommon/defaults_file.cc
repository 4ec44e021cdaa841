#include "defaults_file.h"

namespace platform::defaults {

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

}  // namespace platform::defaults
