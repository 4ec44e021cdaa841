#include "page.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include "uci.h"
}

#include "action_outbox.h"
#include "log.h"
#include "nexcommon.h"
#include "nexplatcommon.h"

namespace webapid {
namespace {

constexpr int kLogSite = 1500;

}  // namespace

bool parse_code(const char *text, int *code)
{
    if (!text || !*text || std::strlen(text) > 9) return false;
    int value = 0;
    for (const char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
    }
    *code = value;
    return true;
}

bool length_within(const char *text, size_t min, size_t max)
{
    if (!text) return false;
    const size_t len = std::strlen(text);
    return len >= min && len <= max;
}

void reply_nvram(json_object *reply, const char *key, const char *name, int size)
{
    reply_str(reply, key, nvram_value(name, size).c_str());
}

std::string interface_mac(const char *ifname, const char *fallback)
{
    char mac[32] = "";
    if (!ifname || getIfMacComlib(ifname, mac) != 1) return fallback;
    return mac;
}

int security_code(const std::string &encryption)
{
    if (encryption.find("psk-mixed") != std::string::npos) return 2;
    if (encryption.find("psk2") != std::string::npos) return 1;
    return encryption.compare(0, 3, "psk") == 0 ? 2 : 0;
}

bool valid_ssid(const char *ssid)
{
    return length_within(ssid, 1, 31);
}

bool valid_wpa_key(const char *key)
{
    return length_within(key, 8, 31);
}

bool run_uci_set(const char *path, const char *value)
{
    char quoted[COMLIB_CMD_SIZE];
    if (!path || !shellQuoteComlib(value, quoted, sizeof quoted) ||
        std::strlen("uci set =") + std::strlen(path) + std::strlen(quoted) >= COMLIB_CMD_SIZE) {
        log_error("run_uci_set", kLogSite, "value for %s does not fit a command\n",
                  path ? path : "");
        return false;
    }
    doSystemCmdComlib("uci set %s=%s", path, quoted);
    return true;
}

bool uci_set_secret(const char *path, const char *value)
{
    std::unique_ptr<uci_context, decltype(&uci_free_context)> ctx(uci_alloc_context(),
                                                                  uci_free_context);
    if (!ctx || !path || !value) return false;
    std::string text(path);  // split in place by the lookup, referenced by ptr
    uci_ptr ptr{};
    if (uci_lookup_ptr(ctx.get(), &ptr, text.data(), true) != UCI_OK || !ptr.s) return false;
    ptr.value = value;
    if (uci_set(ctx.get(), &ptr) != UCI_OK || uci_save(ctx.get(), ptr.p) != UCI_OK) {
        log_error("uci_set_secret", kLogSite + 2, "cannot stage %s\n", path);
        return false;
    }
    return true;
}

void run_uci_delete(const char *path)
{
    doSystemCmdComlib("uci -q delete %s", path);
}

void run_uci_add(const char *package, const char *type)
{
    doSystemCmdComlib("uci add %s %s", package, type);
}

std::string run_uci_get(const char *path, int size)
{
    char out[COMLIB_CMD_SIZE] = "";
    if (doSysCmdOutbufComlib(out, sizeof out, "uci -q get %s", path) <= 0) return "";
    std::string value(out);
    if (!value.empty() && value.back() == '\n') value.pop_back();
    if (size > 0 && value.size() > static_cast<size_t>(size - 1)) value.resize(size - 1);
    return value;
}

int commit_config()
{
    if (nvram_commit_Platformlib() == 0) return kResultOk;
    log_error("commit_config", kLogSite + 1, "configuration commit failed\n");
    return kResultRefused;
}

void send_action(base::SystemAction type, const char *text)
{
    comlibMsg_t msg;
    std::memset(&msg, 0, sizeof msg);
    msg.type = static_cast<int32_t>(type);
    if (text) std::strncpy(msg.text, text, sizeof msg.text - 1);
    action_outbox().submit(msg);  // never waits: a full queue keeps it for later
}

}  // namespace webapid
