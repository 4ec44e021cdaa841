// System settings handlers: reboot and factory reset, the firmware upgrade
// steps, work mode, interface language and the clock. Disruptive actions are
// handed to sysctld as system-action messages; the handlers answer at once.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "system_action.h"
#include "number.h"
#include "handlers.h"
#include "page.h"
#include "pending_write.h"
#include "nexcommon.h"
#include "nexplatcommon.h"

namespace webapid {

namespace {

constexpr const char *kFirmwareImage = "/tmp/tmpFW";

// A time text longer than this does not fit the device's 128-byte command
// buffer together with "date -s" and its quotes.
constexpr std::size_t kMaxTimeLength = 116;

int function_code(Request &req)
{
    return req.function();
}

struct WorkModeRow {
    const char *work_mode;
    const char *dhcpd_enabled;
};

// Work mode codes 0..3; the access-point mode leaves DHCP to the upstream router.
constexpr WorkModeRow kWorkModes[] = {
    {"ap", "0"},
    {"router", "1"},
    {"g3", "1"},
    {"wisp", "1"},
};

// Language files by langType; there is no file 8 here (it falls back to 0).
const char *language_file(int lang)
{
    static const char *const kFiles[] = {"en", "sc", "tc", "gr",    "fr",
                                         "ep", "el", "ru", nullptr, "jp"};
    if (lang < 0 || lang > 9 || !kFiles[lang]) return nullptr;
    return kFiles[lang];
}

}  // namespace

int setting(Request &req, json_object *)
{
    if (function_code(req) != 1) return kResultBadParam;
    const char *action = req.param("action");
    if (!action) return kResultRefused;
    if (std::strncmp(action, "default", 7) == 0) {
        pending_change_forget();  // never restored over the factory configuration
        send_action(base::SystemAction::kFactoryReset);
    } else if (std::strncmp(action, "reboot", 6) == 0) {
        pending_change_expects_boot();
        send_action(base::SystemAction::kReboot);
    } else {
        return kResultBadParam;
    }
    return kResultOk;
}

int up_ready(Request &req, json_object *)
{
    return kResultOk;
}

int upload_status(Request &req, json_object *reply)
{
    if (function_code(req) != 0) return kResultBadParam;
    reply_int(reply, "status", access(kFirmwareImage, F_OK) == 0 ? 1 : 0);
    return kResultOk;
}

int local_firmup(Request &req, json_object *reply)
{
    if (function_code(req) != 1) return kResultBadParam;
    // A rejected image sends nothing; the file stays for the user to replace.
    if (int err = checkFirmwarePlatformlib()) {
        reply_int(reply, "errornum", err);
        return kResultBadImage;
    }
    send_action(base::SystemAction::kFirmwareUpgrade);
    return kResultOk;
}

int workmode(Request &req, json_object *reply)
{
    if (function_code(req) != 1) return kResultOk;
    const char *value = req.param("workmode");
    if (!value) return kResultBadParam;
    const int code = base::decimal_int(value);
    if (code >= 0 && code < static_cast<int>(std::size(kWorkModes))) {
        set_value("workMode", kWorkModes[code].work_mode);
        set_value("lanDhcpdEnabled", kWorkModes[code].dhcpd_enabled);
    }
    // The new mode takes effect after the reboot the user interface asks for next.
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    return kResultOk;
}

int lang(Request &req, json_object *reply)
{
    if (function_code(req) == 0) {
        char value[32];
        std::memset(value, 0, sizeof value);
        nvram_get_Platformlib("langType", value, sizeof value);
        reply_int(reply, "lang", base::decimal_int(value));
        return kResultOk;
    }
    // A missing parameter reads as 0, like any value without a file.
    int code = base::decimal_int(req.param("lang"));
    const char *file = language_file(code);
    if (!file) {
        code = 0;
        file = language_file(0);
    }
    const std::string digit = std::to_string(code);
    set_value("langType", digit.c_str());
    // The interface's language file changes only with the stored setting.
    if (int r = commit_config()) return r;
    const std::string command =
        std::string("cp -f /webs/static/js/lang") + file + ".js /webs/static/js/lang.js";
    (void)std::system(command.c_str());
    reply_int(reply, "reboot", 1);
    return kResultOk;
}

int time_conf(Request &req, json_object *)
{
    if (function_code(req) != 1) return kResultBadParam;
    const char *time = req.param("time");
    if (!time || std::strlen(time) > kMaxTimeLength) return kResultBadParam;
    // The value reaches the shell as one quoted word and is passed as data,
    // so neither shell characters nor a '%' can change the command.
    char quoted[kMaxTimeLength * 4 + 3];
    if (!shellQuoteComlib(time, quoted, sizeof quoted)) return kResultBadParam;
    doSystemCmdComlib("date -s %s", quoted);
    return kResultOk;
}

}  // namespace webapid
