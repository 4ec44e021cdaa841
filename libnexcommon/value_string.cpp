// Value strings and info files: fields of separator-delimited lists, name=value
// lines, members of ubus JSON output, the USB modem information files.
#include "nexcommon.h"
#include "resources.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace nexcommon {
namespace {

constexpr const char *kModemDir = "/var/usbmodem/";
constexpr std::size_t kModemPathSize = 64;

std::vector<std::string_view> splitFields(std::string_view list, char sep) {
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t at = list.find(sep);
        fields.push_back(list.substr(0, at));
        if (at == std::string_view::npos) return fields;
        list.remove_prefix(at + 1);
    }
}

bool modemPath(const char *name, char (&path)[kModemPathSize]) {
    int len = snprintf(path, sizeof path, "%s%s", kModemDir, name);
    return len >= 0 && len < static_cast<int>(sizeof path);
}

}  // namespace
}  // namespace nexcommon

using namespace nexcommon;

extern "C" {

int getNthValueSafeComlib(int n, const char *value, char delimit, char *result, int len) {
    if (!value || !result || len < 1 || n < 0) return -1;
    // A NUL separator cannot occur inside the list: it is one field.
    const char *field = value;
    for (int i = 0; i < n; ++i) {
        field = delimit ? strchr(field, delimit) : nullptr;
        if (!field) return -1;
        ++field;
    }
    const char *stop = delimit ? strchr(field, delimit) : nullptr;
    std::size_t flen = stop ? static_cast<std::size_t>(stop - field) : strlen(field);
    if (flen > static_cast<std::size_t>(len - 1)) flen = static_cast<std::size_t>(len - 1);
    memcpy(result, field, flen);
    result[flen] = '\0';
    return 0;
}

int deleteNthValueMultiComlib(const int *index, int count, char *value, char delimit) {
    if (!index || count < 1 || !value) return 0;
    const std::string copy(value);
    std::vector<std::string_view> fields = splitFields(copy, delimit);
    std::string kept;
    bool first = true;
    int pos = 0;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        // Numbers must come in ascending order: one already passed is never met.
        if (pos < count && index[pos] == i) {
            ++pos;
            continue;
        }
        if (!first) kept += delimit;
        kept += fields[static_cast<std::size_t>(i)];
        first = false;
    }
    // The result is never longer than the list it replaces.
    memcpy(value, kept.c_str(), kept.size() + 1);
    return 0;
}

int readValueByNameComlib(const char *name, char *value, const char *path) {
    if (!name || !value || !path) return 0;
    UniqueFile f = openFile(path, "r");
    if (!f) return 0;
    char line[256];
    while (readLineCut(f.get(), line, sizeof line)) {
        if (!strstr(line, name)) continue;
        const char *eq = strchr(line, '=');
        if (!eq) continue;  // a line without a value is no match
        std::size_t len = strcspn(eq + 1, "\n");
        memcpy(value, eq + 1, len);
        value[len] = '\0';
        return 1;
    }
    return 0;
}

int getValueFromUbusComlib(const char *cmd, const char *key, char *value) {
    if (!cmd || !key || !value) return 0;
    UniquePipe pipe(popen(cmd, "r"));
    if (!pipe) return 0;
    const std::size_t keyLen = strlen(key);
    char line[512];
    while (readLineCut(pipe.get(), line, sizeof line)) {
        char *at = strstr(line, key);
        if (!at) continue;
        char *comma = strchr(at + keyLen, ',');
        if (!comma) continue;  // the last member of an object has no comma
        *comma = '\0';
        // key, closing quote, colon, blank (and the opening quote of a string)
        std::size_t skip = 3;
        if (comma > line && comma[-1] == '"') {
            comma[-1] = '\0';
            skip = 4;
        }
        const char *start = at + keyLen + skip;
        const char *end = at + keyLen + strlen(at + keyLen);
        if (start > end) start = end;
        strcpy(value, start);
        return 1;
    }
    return 0;
}

int File_Set_Modem_Info(const char *name, const char *text) {
    char path[kModemPathSize];
    if (!name || !modemPath(name, path)) return -1;
    UniqueFile f = openFile(path, "w+");
    if (!f) return -1;
    if (text) fputs(text, f.get());
    return 0;
}

int File_Get_Modem_Info(const char *name, char *buf, int size) {
    char path[kModemPathSize];
    if (!name || !buf || !modemPath(name, path)) return -1;
    UniqueFile f = openFile(path, "r");
    if (!f) return -1;
    if (size < 2) return 0;
    if (!fgets(buf, size, f.get())) {
        buf[0] = '\0';
        return 0;
    }
    return 1;
}

}  // extern "C"
