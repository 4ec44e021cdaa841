// What the configuration pages share: reading request numbers and codes,
// answering with configuration values, changing UCI with the uci command,
// committing and handing the disruptive part to sysctld.
#pragma once

#include <stddef.h>

#include <string>

#include "handlers.h"
#include "system_action.h"
#include "number.h"
#include "nvram_value.h"

namespace webapid {

// A code given as a plain decimal number (digits only, at most 9): true with
// the number in *code. Codes that select security must be checked against the
// page's own codes: an unknown one is refused, never taken as "open".
bool parse_code(const char *text, int *code);

// True when text is present and is min..max bytes long.
bool length_within(const char *text, size_t min, size_t max);

// Adds member key with the value of nvram name read through a buffer of size
// bytes (so cut to size - 1 characters; missing or empty reads as " ").
void reply_nvram(json_object *reply, const char *key, const char *name, int size);

// The MAC address text of ifname, or fallback when it cannot be read.
std::string interface_mac(const char *ifname, const char *fallback);

// Security of an access point as the pages number it, with the words stored
// for it below.
inline constexpr int kSecurityOpen = 0, kSecurityWpa2 = 1, kSecurityMixed = 2;
struct SecurityWords {
    const char *auth;        // AuthMode...
    const char *encryption;  // EncrypType...
};
inline constexpr SecurityWords kSecurityWords[] = {
    {"OPEN", "none"},
    {"WPA2PSK", "psk2+ccmp"},
    {"WPAPSKWPA2PSK", "psk-mixed+tkip+ccmp"},
};
// The code shown for a stored encryption word: 2 mixed, 1 WPA2; any other
// "psk" word shows as mixed, so that saving a page as shown keeps a key.
int security_code(const std::string &encryption);
// An access point's SSID: 1 to 31 characters.
bool valid_ssid(const char *ssid);
// A WPA pre-shared key: 8 to 31 characters.
bool valid_wpa_key(const char *key);

// Page writes: all or nothing. Every change a page makes to the configuration
// goes through the functions below, which check each write. The first write of
// a request that fails ends its writing: later ones write nothing and answer
// false, and commit_config() then takes back what the request staged and
// answers kResultRefused, so a page may write on and let its commit answer
// for the whole request. What a request stages and does not commit is taken
// back when it ends (PageWrite).

// Stages nvram name = value.
bool set_value(const char *name, const char *value);
// Stages the wanMode value of the decimal code (setWanModePlatformlib).
bool set_wan_mode(const char *code);
// Stages the WAN DNS pair (setWandnsPlatformlib); an empty dns1 keeps the
// stored pair and writes nothing.
bool set_wan_dns(const char *dns1, const char *dns2);
// UCI paths are set and deleted as the uci command's "set" and "delete" stage
// them, in-process through the context the request's nvram writes share (so
// a page write reads each package once); "add" runs the uci command.
//
// Stages "uci set PATH=VALUE" (path is program text, never request text).
// Fails, with nothing staged, when the command "uci set PATH='VALUE'" would
// not fit the command buffer (the limit every page's lengths are checked
// against before it writes, so that never happens halfway through a write).
bool run_uci_set(const char *path, const char *value);
// Sets PATH to value through the UCI library, staged as "uci set" stages it,
// so that the value never appears on a command line: for secrets (keys and
// passwords), which the process table would show to every user. False when
// the section is missing or the change could not be staged.
bool uci_set_secret(const char *path, const char *value);
// Stages "uci delete PATH"; a path that does not exist counts as deleted.
bool run_uci_delete(const char *path);
// Runs "uci add PACKAGE TYPE" (a new anonymous section).
bool run_uci_add(const char *package, const char *type);
// Looks path ("package[.section[.option]]", extended syntax) up in the store:
// its result code (UCI_OK also for a section or option that does not exist),
// with found telling whether the element exists and value, when given,
// receiving the text of a string option.
int uci_find(const char *path, bool &found, std::string *value = nullptr);
// The value at path as "uci -q get" prints it, without the line end and cut to
// size - 1 characters; "" when there is none.
std::string run_uci_get(const char *path, int size);

// Commits every configuration package, including what uci commands staged:
// kResultOk, or kResultRefused (with what this request staged taken back)
// when a write of the request failed or a package could not be committed;
// the page then sends no system action.
int commit_config();

// The scope of one request's writes: what the page staged and did not
// commit is taken back when it ends.
class PageWrite {
public:
    PageWrite() = default;
    ~PageWrite();
    PageWrite(const PageWrite &) = delete;
    PageWrite &operator=(const PageWrite &) = delete;
};

// Sends the system-action message type to sysctld, with text (empty unless
// given; cut to the message's 255 characters). Never waits: when the queue is
// full the message waits in the daemon's outbox (action_outbox.h).
void send_action(base::SystemAction type, const char *text = "");

}  // namespace webapid
