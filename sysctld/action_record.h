// The action sysctld is carrying out, kept in a small file so that a daemon
// started again after a crash can carry it out once more from its start.
// Every action is a restart of something, so running one twice is harmless;
// leaving one half done (the DHCP server stopped and never started) is not.
#pragma once

#include <optional>
#include <string>

#include "nexcommon.h"

namespace sysctld {

// Gone at reboot with the rest of /var, so an action the reboot ended (a
// factory reset's flash erase) is never carried out again.
constexpr const char *kActionRecord = "/var/run/sysctld.action";

// Replaces the record at path with msg (type, then its text). 0, or the
// errno value of the failure.
int record_action(const std::string &path, const comlibMsg_t &msg);

// The message recorded at path; nullopt when there is no record or it does
// not hold a system action.
std::optional<comlibMsg_t> recorded_action(const std::string &path);

// Removes the record: the action is done.
void clear_action(const std::string &path);

}  // namespace sysctld
