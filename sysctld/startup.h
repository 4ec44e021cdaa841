// What sysctld prepares before it starts taking messages.
#pragma once

namespace sysctld {

// Where the web daemon stages a configuration restore (beside /etc/config).
inline constexpr const char *kRestoreDir = "/etc/.restore";

// Version record, message queue, language file, start LED, sibling programs
// and the start entry of the system log, in that order.
void start_up();

}  // namespace sysctld
