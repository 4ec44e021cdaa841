// The fixed command sequence that sysctld runs for each system-action message.
#pragma once

#include <string>
#include <vector>

#include "system_action.h"

namespace sysctld {

// How one step of an action is carried out.
enum class StepKind {
    kCommand,  // doSystemCmdComlib (the text is passed as data, never as a format)
    kSystem,   // the standard system() call
    kPrint,    // a line on standard output
};

struct Step {
    StepKind kind;
    std::string text;

    bool operator==(const Step &) const = default;
};

// Facts an action depends on, read by the caller before planning.
struct ActionInput {
    int type = 0;
    std::string text;           // message text (type 802: the time zone string)
    bool lan_dhcpd_on = false;  // lanDhcpdEnabled reads as a non-zero number (103, 401)
};

// True for the types of the system actions; any other type is no message of
// this system.
bool is_system_action(int type);

// The steps for one message, in order. Unknown types give none.
std::vector<Step> plan_action(const ActionInput &in);

}  // namespace sysctld
