#include "scan_list.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>

namespace webapid {
namespace {

constexpr size_t kBssidWidth = 20, kSecurityWidth = 23, kSignalWidth = 26, kChannelWidth = 4,
                 kSsidWidth = 135;

bool has(std::string_view line, std::string_view marker)
{
    return line.find(marker) != std::string_view::npos;
}

std::string cut(std::string_view text, size_t width)
{
    return std::string(text.substr(0, width - 1));
}

// The text after marker and the one blank that follows it.
std::string_view after(std::string_view line, std::string_view marker)
{
    std::string_view rest = line.substr(line.find(marker) + marker.size());
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return rest;
}

// The name between the quotes after "ESSID:": from the first quote to the last
// one, so a name holding quotes stays whole; to the line end when it has no
// closing quote.
std::string_view quoted_name(std::string_view line)
{
    std::string_view rest = line.substr(line.find("ESSID:"));
    size_t open = rest.find('"');
    if (open == std::string_view::npos) return {};
    rest.remove_prefix(open + 1);
    size_t close = rest.rfind('"');
    return close == std::string_view::npos ? rest : rest.substr(0, close);
}

// Splits the output as fgets with a buffer of kScanLineMax + 1 bytes reads it: a
// piece ends after a newline or once it holds kScanLineMax characters (the
// newline counted). Line ends are dropped from the pieces.
std::vector<std::string_view> lines_of(std::string_view output)
{
    std::vector<std::string_view> lines;
    while (!output.empty()) {
        size_t len = output.find('\n');
        bool newline = len < kScanLineMax;  // the newline fits the same piece
        if (!newline) len = std::min(output.size(), kScanLineMax);
        std::string_view line = output.substr(0, len);
        output.remove_prefix(len + (newline ? 1 : 0));
        if (newline && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

bool is_cell(std::string_view line)
{
    return line.starts_with("Cell") && has(line, "Address:");
}

}  // namespace

std::string security_word(std::string_view encryption)
{
    if (has(encryption, "none")) return "NONE";
    const char *auth = has(encryption, "WPA/WPA2 PSK") ? "WPAWPA2PSK"
                       : has(encryption, "WPA2 PSK")   ? "WPA2PSK"
                       : has(encryption, "WPA PSK")    ? "WPAPSK"
                                                       : "OPEN";
    const char *cipher = has(encryption, "TKIP, CCMP") ? "TKIPAES"
                         : has(encryption, "TKIP")     ? "TKIP"
                         : has(encryption, "CCMP")     ? "AES"
                                                       : "NONE";
    return std::string(auth) + "/" + cipher;
}

std::vector<ScanEntry> parse_scan(std::string_view output)
{
    const std::vector<std::string_view> lines = lines_of(output);
    std::vector<ScanEntry> records;
    size_t i = 0;
    while (i < lines.size()) {
        if (!is_cell(lines[i])) {
            ++i;
            continue;
        }
        ScanEntry e;
        e.bssid = cut(after(lines[i], "Address:"), kBssidWidth);
        ++i;
        // The four lines that complete the record, each checked for its markers.
        if (i >= lines.size() || !has(lines[i], "ESSID:") || !has(lines[i], "\"")) {
            ++i;
            continue;
        }
        e.ssid = cut(quoted_name(lines[i]), kSsidWidth);
        ++i;
        if (i >= lines.size() || !has(lines[i], "Channel:")) {
            ++i;
            continue;
        }
        e.channel = cut(after(lines[i], "Channel:"), kChannelWidth);
        ++i;
        if (i >= lines.size() || !has(lines[i], "Signal:") || !has(lines[i], "Quality:") ||
            !has(lines[i], "/")) {
            ++i;
            continue;
        }
        e.signal = cut(after(lines[i], "Signal:"), kSignalWidth);  // the quality is not used
        ++i;
        if (i >= lines.size() || !has(lines[i], "Encryption:")) {
            ++i;
            continue;
        }
        e.security = cut(security_word(after(lines[i], "Encryption:")), kSecurityWidth);
        ++i;
        records.push_back(std::move(e));
    }
    return records;
}

int signal_dbm(const ScanEntry &e)
{
    const long value = strtol(e.signal.c_str(), nullptr, 10);
    return static_cast<int>(
        std::clamp(value, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

void merge_scan(std::vector<ScanEntry> &list, const std::vector<ScanEntry> &scan, bool first)
{
    for (const ScanEntry &e : scan) {
        if (list.size() >= kScanMaxEntries) return;
        if (!first && std::any_of(list.begin(), list.end(),
                                  [&](const ScanEntry &x) { return x.bssid == e.bssid; }))
            continue;
        list.push_back(e);
    }
}

void sort_by_signal(std::vector<ScanEntry> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const ScanEntry &a, const ScanEntry &b) {
        return signal_dbm(a) > signal_dbm(b);
    });
}

}  // namespace webapid
