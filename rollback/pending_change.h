// A configuration change that waits for its owner's confirmation: the
// configuration as it was before the change, kept on flash with a small record
// (when the wait ends, a hash of the confirmation token, the system actions
// the change sent), so that the change can be undone by whichever process
// finds the time run out: the control daemon while the router runs, its boot
// step before the network starts after a reboot or a power cut.
//
// Layout under the rollback directory (/etc/rollback):
//   saved/PACKAGE  the committed package files as they were before the change
//   record         the pending record; its presence is what makes a change pending
// The record is written after every saved package is on flash and removed only
// after every package is back in place, so a restore cut short is simply done
// again: each package file is replaced whole, never left half old, half new.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unique_fd.h"

namespace rollback {

inline constexpr int kMinSeconds = 30;
inline constexpr int kMaxSeconds = 600;

// Where things are; tests point them at a directory of their own.
struct Paths {
    std::string config = "/etc/config";  // the committed packages
    std::string staged = "/tmp/.uci";    // staged changes, one file per package
    std::string dir = "/etc/rollback";   // saved packages and the record

    std::string record() const { return dir + "/record"; }
    std::string saved() const { return dir + "/saved"; }
};

struct Record {
    time_t deadline = 0;           // wall-clock second the change is undone at
    int seconds = 0;               // the wait the owner asked for
    std::string token_hash;        // crypt hash of the confirmation token
    std::vector<int32_t> actions;  // system-action types the change sent, in order
    // The change's own action restarts the router: the boot it causes is not
    // the end of the wait (restarted at boot with the full wait), once.
    bool boot_expected = false;

    bool operator==(const Record &) const = default;
};

// The record as text ("deadline N", "seconds N", "token HASH", "actions T..",
// "boot 0|1" lines) and back; nullopt for text that does not hold a whole
// record.
std::string format_record(const Record &r);
std::optional<Record> parse_record(std::string_view text);

// A seconds value as a request gives it: digits only, kMinSeconds..kMaxSeconds.
std::optional<int> parse_seconds(const char *text);

// Holds the rollback directory's lock (created 0700 when missing): whoever
// reads or changes the record or the saved packages holds it. Empty when the
// directory cannot be made or locked within timeout_ms.
base::UniqueFd lock(const Paths &p, int timeout_ms);

// The record, when there is one. unreadable is set when a record file is
// there but cannot be read or parsed (a change may still be pending).
std::optional<Record> read_record(const Paths &p, bool *unreadable = nullptr);
// True when a record file exists, readable or not.
bool pending(const Paths &p);
// Replaces the record (0600, flushed to flash). 0 or an errno value.
int write_record(const Paths &p, const Record &r);

// Copies every package file of the configuration into saved/ (0600, flushed),
// after removing what an earlier change left there. 0 or an errno value.
int save_config(const Paths &p);

// Puts every saved package back in the configuration (each file replaced
// whole, its staged changes dropped); the record stays. Safe to repeat after
// an interruption. 0, or the errno value of the first package that could not
// be put back.
int restore_packages(const Paths &p);
// restore_packages, then (when every package is back) discard.
int restore_config(const Paths &p);

// The change stays: removes the record, then the saved copies.
void discard(const Paths &p);

}  // namespace rollback
