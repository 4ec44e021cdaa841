// The time-zone table: 424 zones in ASCII order of their names, each with its
// POSIX TZ rule. The index is the zone number the web interface exchanges.
#pragma once

namespace nexcommon {

struct TzZone {
    const char *name;  // IANA name, blanks for underscores
    const char *tz;    // POSIX TZ rule
};

inline constexpr int kTzZoneCount = 424;
extern const TzZone kTzZones[kTzZoneCount];

}  // namespace nexcommon
