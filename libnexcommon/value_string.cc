// Value strings and info files: fields of separator-delimited lists, name=value
// lines, members of ubus JSON output, the USB modem information files.
#include "nexcommon.h"
#include "resources.h"
#include "value_string.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include "c_boundary.h"

namespace nexcommon {
namespace {

// The directory is 14 characters long, so with the 64-byte path limit a name can have at most 49
// characters.
constexpr const char *kModemDir = "/var/usbmodem/";
constexpr std::size_t kModemPathSize = 64;

// True only if snprintf did not cut the path. A length of 64 or more means the path did not fit
// with its terminator.
bool modem_path(const char *name, char (&path)[kModemPathSize])
{
    int len = snprintf(path, sizeof path, "%s%s", kModemDir, name);
    return len >= 0 && len < static_cast<int>(sizeof path);
}

}  // namespace

// Drops n separators from the front and returns the text up to the next separator or the end. For
// example, "a;b;c" with n=2 gives "c", and n=3 gives nullopt. "a;b;" with n=2 gives the empty
// field after the trailing separator.
std::optional<std::string_view> nth_field(std::string_view list, int n, char sep)
{
    if (n < 0) return std::nullopt;
    for (int i = 0; i < n; ++i) {
        std::size_t at = list.find(sep);
        if (at == std::string_view::npos) return std::nullopt;
        list.remove_prefix(at + 1);
    }
    return list.substr(0, list.find(sep));
}

// pos moves forward only when the current field's number equals index[pos], which is why the
// numbers must ascend. For example, "a;b;c;d" with {1,3} keeps fields 0 and 2 and gives "a;c". An
// empty list is one empty field, and numbers beyond the last field are ignored.
std::string delete_fields(std::string_view list, const int *index, int count, char sep)
{
    std::string kept;
    bool first = true;
    int pos = 0;
    for (int i = 0;; ++i) {
        std::size_t at = list.find(sep);
        std::string_view field = list.substr(0, at);
        if (pos < count && index[pos] == i) {
            ++pos;
        } else {
            if (!first) kept += sep;
            kept += field;
            first = false;
        }
        if (at == std::string_view::npos) return kept;
        list.remove_prefix(at + 1);
    }
}

// Uses the first occurrence of key anywhere on the line and the first comma after it. For example,
// in "\t\"uptime\": 3605," with key uptime, start lands 3 bytes after the key on '3' and end is
// the comma, giving "3605". In "\"dns\": \"a,b\"," the comma inside the value ends it, and no
// quote comes before that comma, so the result is "\"a".
std::optional<std::string> ubus_member_value(std::string_view line, std::string_view key)
{
    std::size_t at = line.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t after_key = at + key.size();
    std::size_t comma = line.find(',', after_key);
    if (comma == std::string_view::npos) return std::nullopt;  // last member
    // key, closing quote, colon, blank (and the opening quote of a string)
    std::size_t end = comma;
    std::size_t skip = 3;
    if (comma > 0 && line[comma - 1] == '"') {
        end = comma - 1;
        skip = 4;
    }
    std::size_t start = after_key + skip;
    // Covers keys given with quotes, or lines with nothing between the key and the comma. For
    // example, "\"k\"," with key "\"k\"" puts the comma right after the key, and end falls before
    // after_key, so the result is empty.
    if (end < after_key || start > end) return std::string();
    return std::string(line.substr(start, end - start));
}

}  // namespace nexcommon

using namespace nexcommon;

extern "C" {

int getNthValueSafeComlib(int n, const char *value, char delimit, char *result, int len)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!value || !result || len < 1) return -1;
        // A NUL separator cannot occur inside the list: the list is one field.
        std::optional<std::string_view> field = nth_field(value, n, delimit);
        if (!field) return -1;
        // A field longer than len-1 is cut and still returns 0. For example, "abcdefgh" with len 4
        // gives "abc".
        std::size_t flen = std::min(field->size(), static_cast<std::size_t>(len - 1));
        memcpy(result, field->data(), flen);
        result[flen] = '\0';
        return 0;
    });
}

// Returns 0 on every path, including calls with nothing to do. The list is rewritten in place.
int deleteNthValueMultiComlib(const int *index, int count, char *value, char delimit)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!index || count < 1 || !value) return 0;
        std::string kept = delete_fields(value, index, count, delimit);
        // Never longer than the list it replaces.
        memcpy(value, kept.c_str(), kept.size() + 1);
        return 0;
    });
}

int readValueByNameComlib(const char *name, char *value, const char *path)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!name || !value || !path) return 0;
        UniqueFile f = open_file(path, "r");
        if (!f) return 0;
        char line[256];
        while (read_line_cut(f.get(), line, sizeof line)) {
            // The name may appear anywhere in the line, so "port" already matches "sshport=22".
            // The first line that contains the name and has an '=' wins.
            if (!strstr(line, name)) continue;
            const char *eq = strchr(line, '=');
            if (!eq) continue;  // a line without a value is no match
            // The value runs from just after the first '=' to the newline or end, and value must
            // have room for it.
            std::size_t len = strcspn(eq + 1, "\n");
            memcpy(value, eq + 1, len);
            value[len] = '\0';
            return 1;
        }
        return 0;
    });
}

int getValueFromUbusComlib(const char *cmd, const char *key, char *value)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!cmd || !key || !value) return 0;
        UniquePipe pipe = open_pipe(cmd);
        if (!pipe) return 0;
        char line[512];
        while (read_line_cut(pipe.get(), line, sizeof line)) {
            // The newline is stripped before parsing. Otherwise a value on a line without a comma
            // could not be told apart.
            line[strcspn(line, "\n")] = '\0';
            if (std::optional<std::string> found = ubus_member_value(line, key)) {
                strcpy(value, found->c_str());  // at most a line: callers pass 512 bytes
                return 1;
            }
        }
        return 0;
    });
}

int File_Set_Modem_Info(const char *name, const char *text)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        char path[kModemPathSize];
        if (!name || !modem_path(name, path)) return -1;
        // "w+" creates the file or empties it, so a null text leaves an empty file.
        UniqueFile f = open_file(path, "w+");
        if (!f) return -1;
        if (text) fputs(text, f.get());
        return 0;
    });
}

int File_Get_Modem_Info(const char *name, char *buf, int size)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        char path[kModemPathSize];
        if (!name || !buf || !modem_path(name, path)) return -1;
        UniqueFile f = open_file(path, "r");
        if (!f) return -1;
        // With fewer than 2 bytes there is no room for any text, so buf is left as it is and 0 is
        // returned.
        if (size < 2) return 0;
        // fgets reads one line, keeps its newline and stops after size-1 bytes. A file with no
        // text gives an empty buf and 0.
        if (!fgets(buf, size, f.get())) {
            buf[0] = '\0';
            return 0;
        }
        return 1;
    });
}

}  // extern "C"
