// sysctld: carries out the system actions that the web daemon requests over
// the message queue, one message at a time, forever.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "action_plan.h"
#include "action_record.h"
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

// Carries out msg, recorded while it runs: a daemon that dies in the middle
// of it carries it out again when it starts next.
void carry_out(const comlibMsg_t &msg)
{
    if (int err = sysctld::record_action(sysctld::kActionRecord, msg))
        std::printf("sysctld: cannot record action %d: %s\n", static_cast<int>(msg.type),
                    std::strerror(err));
    handle(msg);
    sysctld::clear_action(sysctld::kActionRecord);
}

void redo_interrupted_action()
{
    if (const auto msg = sysctld::recorded_action(sysctld::kActionRecord)) {
        std::printf("sysctld: action %d was interrupted; carrying it out again\n",
                    static_cast<int>(msg->type));
        printMsgComlib(&*msg);
        carry_out(*msg);
    } else if (access(sysctld::kActionRecord, F_OK) == 0) {
        std::printf("sysctld: %s holds no action; removed\n", sysctld::kActionRecord);
        sysctld::clear_action(sysctld::kActionRecord);
    }
}

// A receive that gave no message. A message the daemon cannot hold has been
// taken off the queue: one line, and the next one is taken at once. Any other
// error is reported once, then retried each second in silence until a receive
// works again. True while in that silence.
bool receive_failed(int err, int &last_err)
{
    const char *dropped = nullptr;
    switch (err) {
        case EINTR:
            return last_err != 0;
        case 0:
            dropped = "without text";
            break;
        case E2BIG:
            dropped = "longer than 256 bytes";
            break;
        case ERANGE:
            dropped = "whose type is beyond 32 bits";
            break;
    }
    if (dropped) {
        std::printf("sysctld: dropped a message %s\n", dropped);
        last_err = 0;
        return false;
    }
    if (err != last_err) {
        std::printf("msg receive error???\n");
        std::printf("sysctld: %s; trying again each second\n", std::strerror(err));
        last_err = err;
    }
    sleep(1);
    return true;
}

}  // namespace

int main()
{
    // The board collects the daemon's output; line buffering keeps it in step.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    sysctld::start_up();
    redo_interrupted_action();
    int last_err = 0;
    bool quiet = false;
    for (;;) {
        comlibMsg_t msg;
        std::memset(&msg, 0, sizeof msg);
        if (!quiet) std::printf("msgCtrl Begin to receive msg\n");
        errno = 0;
        if (receiveMsgBlockComlib(&msg) < 1) {
            quiet = receive_failed(errno, last_err);
            continue;
        }
        quiet = false;
        last_err = 0;
        printMsgComlib(&msg);
        if (!sysctld::is_system_action(msg.type)) {
            std::printf("sysctld: dropped a message of unknown type %d\n",
                        static_cast<int>(msg.type));
            continue;
        }
        carry_out(msg);
    }
}
