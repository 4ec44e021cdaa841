// The site survey: access points read from the text that "iwinfo IF scan"
// prints, merged over several scans and ordered by signal. Pure functions over
// text, so they can be tested and fuzzed without a radio.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

namespace webapid {

// One access point. Each text is cut to its field width minus one character
// (the widths of the table the page has always kept: 20, 23, 26, 4 and 135).
struct ScanEntry {
    std::string bssid;     // after "Address: " on the "Cell" line
    std::string security;  // security_word of the "Encryption:" text
    std::string signal;    // after "Signal: "; its decimal value is the dBm
    std::string channel;   // after "Channel: "
    std::string ssid;      // between the quotes after "ESSID:"
};

inline constexpr size_t kScanMaxEntries = 256;
// Output is read in lines of at most this many characters; a longer line is
// read as several.
inline constexpr size_t kScanLineMax = 4095;

// The complete records of one scan output, in output order. A record is a line
// beginning with "Cell" that holds "Address:", followed by four lines holding,
// in order: "ESSID:" and a '"'; "Channel:"; "Signal:", "Quality:" and '/';
// "Encryption:". A record whose expected line lacks its marker is dropped and
// the search for the next "Cell" line goes on after the failing line.
std::vector<ScanEntry> parse_scan(std::string_view output);

// "NONE" when the encryption text holds "none", otherwise "AUTH/CIPHER":
// WPAWPA2PSK, WPA2PSK, WPAPSK or OPEN, then TKIPAES, TKIP, AES or NONE.
std::string security_word(std::string_view encryption);

// Adds the records of one scan to list, at most kScanMaxEntries in all: every
// record of the first scan (an access point seen twice there is listed twice);
// from a later scan only those whose BSSID is not listed yet.
void merge_scan(std::vector<ScanEntry> &list, const std::vector<ScanEntry> &scan, bool first);

// The decimal value of the signal text (leading blanks and a sign taken, the
// rest ignored; saturated at the int range).
int signal_dbm(const ScanEntry &e);

// Strongest signal first; entries with equal signal keep their order.
void sort_by_signal(std::vector<ScanEntry> &list);

}  // namespace webapid
