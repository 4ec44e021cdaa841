// What sysctld prepares before it starts taking messages.
#pragma once

namespace sysctld {

// Version record, message queue, language file, start LED, sibling programs
// and the start entry of the system log, in that order.
void start_up();

}  // namespace sysctld
