// sysctld: carries out the system actions that the web daemon requests over
// the message queue, one message at a time, forever.
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "action_plan.h"
#include "action_record.h"
#include "nexcommon.h"
#include "nexplatcommon.h"
#include "number.h"
#include "pending_rollback.h"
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

// Undoes a pending change whose time has run out, applying the old
// configuration with the actions the change sent (each recorded like a
// message from the queue; a time zone action takes its text from the restored
// configuration).
void check_pending_change()
{
    sysctld::undo_expired_change(rollback::Paths{}, std::time(nullptr), [](int32_t type) {
        comlibMsg_t msg;
        std::memset(&msg, 0, sizeof msg);
        msg.type = type;
        if (static_cast<base::SystemAction>(type) == base::SystemAction::kTimeZoneChange)
            nvram_get_Platformlib("TimeZone", msg.text, sizeof msg.text);
        if (sysctld::is_system_action(msg.type)) carry_out(msg);
    });
}

// The receive waits for a message, but no longer than the check interval of a
// pending change: a timer interrupts it (a queue receive is never restarted
// after a signal). It repeats, so a tick that came just before the receive
// began is followed by another.
void on_tick(int) {}

void arm_tick(int seconds)
{
    itimerval t{};
    t.it_value.tv_sec = seconds;
    t.it_interval.tv_sec = seconds;
    setitimer(ITIMER_REAL, &t, nullptr);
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

int main(int argc, char **argv)
{
    // The board collects the daemon's output; line buffering keeps it in step.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // "sysctld --boot": the start-up step before the network (see pending_rollback.h).
    if (argc > 1 && std::strcmp(argv[1], "--boot") == 0) {
        sysctld::undo_at_boot(rollback::Paths{}, std::time(nullptr));
        return 0;
    }
    sysctld::start_up();
    redo_interrupted_action();
    struct sigaction tick = {};
    tick.sa_handler = on_tick;
    tick.sa_flags = SA_RESTART;
    sigemptyset(&tick.sa_mask);
    sigaction(SIGALRM, &tick, nullptr);
    const int interval = sysctld::rollback_check_interval();
    int last_err = 0;
    bool quiet = false;
    for (;;) {
        check_pending_change();
        comlibMsg_t msg;
        std::memset(&msg, 0, sizeof msg);
        if (!quiet) std::printf("msgCtrl Begin to receive msg\n");
        errno = 0;
        arm_tick(interval);
        const int got = receiveMsgBlockComlib(&msg);
        const int err = errno;
        arm_tick(0);
        if (got < 1) {
            // A tick: the check above runs, and the receive goes on in silence.
            quiet = err == EINTR || receive_failed(err, last_err);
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
