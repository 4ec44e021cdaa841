#include "page.h"

#include <signal.h>
#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "action_outbox.h"
#include "command.h"
#include "log.h"
#include "nexcommon.h"
#include "nexplatcommon.h"
#include "nvtrans.h"
#include "pending_write.h"
#include "staged_changes.h"
#include "uci_access.h"

namespace webapid {
namespace {

constexpr int kLogSite = 1500;

// The writes of the request being handled (the daemon handles one at a time).
struct Writes {
    StagedChanges staged;
    bool failed = false;
};

Writes &writes()
{
    static Writes w;
    return w;
}

// One write of the request: write() answers whether it took. Nothing is
// written once a write of the request has failed.
template <class Write>
bool staged_write(const char *what, Write &&write)
{
    Writes &w = writes();
    if (w.failed) return false;
    if (!w.staged.recorded()) w.staged.record();
    if (write()) return true;
    w.failed = true;
    log_error("page_write", kLogSite + 2, "%s was not written; the request's changes go back\n",
              what);
    return false;
}

// Takes back what the request staged.
void take_back()
{
    Writes &w = writes();
    if (!w.staged.withdraw())
        log_error("page_write", kLogSite + 3, "some staged changes could not be taken back\n");
    w.failed = false;
}

// Runs a uci command and answers whether it succeeded. The daemon in the
// foreground ignores SIGCHLD (the kernel reaps what nobody waits for), which
// would take the exit status away: SIGCHLD has its default action while the
// command runs.
bool run_uci(const char *cmd)
{
    struct sigaction dfl = {};
    struct sigaction old = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGCHLD, &dfl, &old);
    std::fflush(stdout);  // our buffered output ahead of the command's
    const int status = base::run_command(cmd);
    sigaction(SIGCHLD, &old, nullptr);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int uci_find(const char *path, bool &found, std::string *value)
{
    found = false;
    struct ContextFree {
        void operator()(uci_context *ctx) const { uci_free_context(ctx); }
    };
    std::unique_ptr<uci_context, ContextFree> ctx(uci_alloc_context());
    if (!ctx) return UCI_ERR_MEM;
    std::string text(path);
    uci_ptr ptr{};
    const int rc = uci_lookup_ptr(ctx.get(), &ptr, text.data(), true);
    if (rc != UCI_OK) return rc;
    found = ptr.option ? ptr.o != nullptr : ptr.section ? ptr.s != nullptr : true;
    if (value && ptr.o) {
        const char *v = uci_access::option_string(ptr.o);
        *value = v ? v : "";
    }
    return rc;
}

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

bool set_value(const char *name, const char *value)
{
    // Some names the pages write (DefaultKeyID, wanPppoeMTU, ...) have no place
    // in this configuration: no translation table holds them, so there is
    // nothing to store and nothing is lost.
    // The block is found once; the write goes to it directly.
    const int block = nvram_get_blockindex(name);
    char path[128];
    if (!getUciFormNvram(block, name, path)) return !writes().failed;
    return staged_write(name, [&] { return value && nvram_set_form_uci(block, name, value) == 0; });
}

bool set_wan_mode(const char *code)
{
    return staged_write("wanMode", [&] { return setWanModePlatformlib(code) == 0; });
}

bool set_wan_dns(const char *dns1, const char *dns2)
{
    if (!dns1 || !*dns1) return !writes().failed;
    return staged_write("wanDns", [&] { return setWandnsPlatformlib(dns1, dns2) == 0; });
}

bool run_uci_set(const char *path, const char *value)
{
    char quoted[COMLIB_CMD_SIZE];
    char cmd[COMLIB_CMD_SIZE];
    if (!path || !shellQuoteComlib(value, quoted, sizeof quoted) ||
        std::snprintf(cmd, sizeof cmd, "uci set %s=%s", path, quoted) >= COMLIB_CMD_SIZE) {
        log_error("run_uci_set", kLogSite, "value for %s does not fit a command\n",
                  path ? path : "");
        return staged_write(path ? path : "", [] { return false; });
    }
    return staged_write(path, [&] { return nvram_uci_set_path(path, value) == UCI_OK; });
}

bool uci_set_secret(const char *path, const char *value)
{
    if (!path || !value) return staged_write("a secret", [] { return false; });
    // In-process, like run_uci_set: the value is on no command line. A set of
    // an option in a missing section fails.
    return staged_write(path, [&] { return nvram_uci_set_path(path, value) == UCI_OK; });
}

bool run_uci_delete(const char *path)
{
    return staged_write(path, [&] { return nvram_uci_delete_path(path) == UCI_OK; });
}

bool run_uci_add(const char *package, const char *type)
{
    const std::string cmd = std::string("uci add ") + package + " " + type;
    return staged_write(package, [&] { return run_uci(cmd.c_str()); });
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
    if (writes().failed || !pending_write_before_commit()) {
        take_back();
        return kResultRefused;
    }
    if (nvram_commit_Platformlib() != 0) {
        log_error("commit_config", kLogSite + 1, "configuration commit failed\n");
        take_back();
        return kResultRefused;
    }
    writes().staged.forget();
    return kResultOk;
}

PageWrite::~PageWrite()
{
    if (writes().staged.recorded() || writes().failed) take_back();
}

void send_action(base::SystemAction type, const char *text)
{
    comlibMsg_t msg;
    std::memset(&msg, 0, sizeof msg);
    msg.type = static_cast<int32_t>(type);
    if (text) std::strncpy(msg.text, text, sizeof msg.text - 1);
    pending_write_sends(type);
    action_outbox().submit(msg);  // never waits: a full queue keeps it for later
}

}  // namespace webapid
