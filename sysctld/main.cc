// sysctld: carries out the system actions that the web daemon requests over
// the message queue, one message at a time, forever.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "action_plan.h"
#include "nexcommon.h"
#include "nexplatcommon.h"
#include "number.h"
#include "startup.h"

namespace {

bool lan_dhcpd_on()
{
    return base::read_decimal(64, [](char *value, int size) {
               nvram_get_Platformlib("lanDhcpdEnabled", value, size);
           }) != 0;
}

void run_step(const sysctld::Step &step)
{
    switch (step.kind) {
        case sysctld::StepKind::kCommand:
            doSystemCmdComlib("%s", step.text.c_str());
            break;
        case sysctld::StepKind::kSystem:
            (void)std::system(step.text.c_str());
            break;
        case sysctld::StepKind::kPrint:
            std::printf("%s\n", step.text.c_str());
            break;
    }
}

void handle(const comlibMsg_t &msg)
{
    sysctld::ActionInput in;
    in.type = msg.type;
    in.text.assign(msg.text, strnlen(msg.text, sizeof msg.text));
    const auto action = static_cast<base::SystemAction>(in.type);
    if (action == base::SystemAction::kWanChange || action == base::SystemAction::kWirelessChange)
        in.lan_dhcpd_on = lan_dhcpd_on();
    for (const auto &step : sysctld::plan_action(in)) {
        std::fflush(stdout);  // keep our lines ahead of the commands' output
        run_step(step);
    }
}

}  // namespace

int main()
{
    // The board collects the daemon's output; line buffering keeps it in step.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    sysctld::start_up();
    for (;;) {
        comlibMsg_t msg;
        std::memset(&msg, 0, sizeof msg);
        std::printf("msgCtrl Begin to receive msg\n");
        if (receiveMsgBlockComlib(&msg) < 1) {
            std::printf("msg receive error???\n");
            sleep(1);
            continue;
        }
        printMsgComlib(&msg);
        handle(msg);
    }
}
