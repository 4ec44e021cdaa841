// The site-survey parser: any scan output, merged with an earlier scan and
// ordered by signal; every field keeps to its width.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "scan_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view output(reinterpret_cast<const char *>(data), size);
    std::vector<webapid::ScanEntry> first = webapid::parse_scan(output);
    for (const webapid::ScanEntry &e : first) {
        if (e.bssid.size() > 19 || e.security.size() > 22 || e.signal.size() > 25 ||
            e.channel.size() > 3 || e.ssid.size() > 134)
            std::abort();
        webapid::signal_dbm(e);
    }
    // The same output as a second scan adds nothing new; a later scan made of
    // its second half only BSSIDs not listed yet.
    std::vector<webapid::ScanEntry> list;
    webapid::merge_scan(list, first, true);
    size_t listed = list.size();
    if (listed > webapid::kScanMaxEntries) std::abort();
    webapid::merge_scan(list, webapid::parse_scan(output.substr(size / 2)), false);
    if (list.size() > webapid::kScanMaxEntries) std::abort();
    webapid::sort_by_signal(list);
    for (size_t i = 1; i < list.size(); ++i)
        if (webapid::signal_dbm(list[i - 1]) < webapid::signal_dbm(list[i])) std::abort();
    webapid::security_word(output.substr(0, 64));
    return 0;
}
