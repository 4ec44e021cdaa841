#include "startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "action_plan.h"
#include "file_swap.h"
#include "language.h"
#include "nexcommon.h"
#include "nexplatcommon.h"
#include "number.h"

namespace sysctld {

namespace {

// Work modes 0 (ap) and 4 (repeaterap) bridge everything: system mode '0'.
char system_mode_of(int work_mode)
{
    return (work_mode == 0 || work_mode == 4) ? '0' : '1';
}

int read_number(const char *name)
{
    return base::read_decimal(
        32, [&](char *value, int size) { nvram_get_Platformlib(name, value, size); });
}

}  // namespace

void start_up()
{
    std::printf("\r\nsysctld start\r\n");
    // A configuration restore that a power cut interrupted after its switch is
    // completed, and the router starts once more so that every service reads
    // the restored configuration; one cut before the switch is cleared.
    const int restored = base::finish_file_swap(kRestoreDir);
    if (restored != 0) {
        std::printf("sysctld: configuration restore %s\n",
                    restored > 0 ? "completed; restarting" : "could not be completed");
        if (restored > 0) (void)std::system("sleep 2 &&reboot &");
    }
    recordInfoVersionFileComlib();
    InitMsgQueueComlib();

    const int configured = read_number("devisconfig");
    const int work_mode = getWorkModePlatformlib();
    std::printf("\r\nsystemmode=%c--workmode=%d\r\n", system_mode_of(work_mode), work_mode);

    const int language = read_number("langType");
    (void)std::system(
        base::choose_language(base::LanguageChooser::kStart, language).command.c_str());
    (void)std::system("echo 1 > /sys/class/leds/ap147:green:start/brightness");
    if (configured == 1) (void)std::system("netprobe.sh &");
    (void)std::system("keyd &");
    systemLogComlib(1, "System has started completed.");
}

}  // namespace sysctld
