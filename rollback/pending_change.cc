/*
 * Keeps the configuration from before a change on flash, and restores it whole: save_config copies
 * each package file into saved/ and flushes the directory, and write_record marks the change
 * pending. restore_config later puts the saved packages back and drops their staged changes.
 * discard keeps the change instead. Both end by removing the record before the saved copies, so a
 * saved/ left without a record is not pending, and the next save_config clears it.
 */
#include "pending_change.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "eintr.h"
#include "file_lock.h"
#include "number.h"
#include "replace_file.h"
#include "stream.h"

namespace rollback {
namespace {

// Mode for files the store creates; a restore uses it only when the target package file no longer
// exists.
constexpr mode_t kPrivate = 0600;

// The whole text of the file at path; false when it cannot be read.
bool read_text(const std::string &path, std::string &out)
{
    out.clear();
    base::UniqueFd fd = base::open_fd(path.c_str(), O_RDONLY);
    if (!fd) return false;
    char buf[4096];
    // Reads by explicit offset until a read returns zero bytes; a read error drops the text
    // gathered so far.
    for (uint64_t offset = 0;;) {
        const long n = base::read_at(fd.get(), buf, sizeof buf, offset);
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
        offset += static_cast<uint64_t>(n);
    }
}

// Package names in dir: regular files whose names do not start with '.' (the
// store's own marks) and are no temporary file of replace_file.
std::vector<std::string> packages_in(const std::string &dir)
{
    std::vector<std::string> names;
    base::UniqueDir d = base::open_dir(dir.c_str());
    if (!d) return names;
    while (dirent *e = ::readdir(d.get())) {
        const std::string name = e->d_name;
        // Any '.' in the name excludes it, which also drops the "." and ".." entries.
        if (name[0] == '.' || name.find('.') != std::string::npos) continue;
        struct stat st {};
        if (::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    return names;
}

void remove_saved(const Paths &p)
{
    // unlink errors are ignored; a copy left behind is removed again by the next save_config or
    // discard.
    for (const std::string &name : packages_in(p.saved()))
        ::unlink((p.saved() + "/" + name).c_str());
}

int make_dir(const std::string &path)
{
    // Any existing entry at path counts as made; otherwise the mkdir errno is returned, so callers
    // can pass it on as their own result.
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return 0;
    return errno;
}

// Flushes the directory at path, so that renames and removals in it are on
// flash before what depends on them.
void sync_dir(const std::string &path)
{
    base::UniqueFd fd = base::open_fd(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd) ::fsync(fd.get());
}

bool parse_number(const std::string &word, long long &out)
{
    // At most 18 digits keeps the value below 10^18, inside long long, so atoll cannot overflow;
    // "-5" fails on the '-', and empty text fails at once.
    if (word.empty() || word.size() > 18) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    out = std::atoll(word.c_str());
    return true;
}

}  // namespace

std::string format_record(const Record &r)
{
    std::ostringstream out;
    out << "deadline " << static_cast<long long>(r.deadline) << "\n";
    out << "seconds " << r.seconds << "\n";
    // The parser takes back a single word, so only a non-empty hash without whitespace reads back.
    out << "token " << r.token_hash << "\n";
    out << "actions";
    for (int32_t a : r.actions)
        out << " " << a;
    out << "\n";
    out << "boot " << (r.boot_expected ? 1 : 0) << "\n";
    return out.str();
}

std::optional<Record> parse_record(std::string_view text)
{
    Record r;
    bool deadline = false, seconds = false, token = false, actions = false, boot = false;
    std::istringstream in{std::string(text)};
    std::string line;
    // Each line must be one of the five keys with a valid value; a blank or unknown line refuses
    // the whole text. A repeated key keeps its later value, but a repeated actions line appends
    // its words.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, word;
        words >> key;
        long long n = 0;
        if (key == "deadline" && words >> word && parse_number(word, n)) {
            r.deadline = static_cast<time_t>(n);
            deadline = true;
        } else if (key == "seconds" && words >> word && parse_number(word, n) && n <= kMaxSeconds) {
            r.seconds = static_cast<int>(n);
            seconds = true;
        } else if (key == "token" && words >> r.token_hash) {
            token = true;
        } else if (key == "actions") {
            while (words >> word) {
                // Values above INT32_MAX are refused, so the cast keeps the number.
                if (!parse_number(word, n) || n > INT32_MAX) return std::nullopt;
                r.actions.push_back(static_cast<int32_t>(n));
            }
            actions = true;
        } else if (key == "boot" && words >> word && (word == "0" || word == "1")) {
            r.boot_expected = word == "1";
            boot = true;
        } else {
            return std::nullopt;
        }
    }
    // Text cut short by a power cut is missing its later keys, so it reads as no record.
    if (!deadline || !seconds || !token || !actions || !boot) return std::nullopt;
    return r;
}

std::optional<int> parse_seconds(const char *text)
{
    long long n = 0;
    if (!text || !parse_number(text, n) || n < kMinSeconds || n > kMaxSeconds) return std::nullopt;
    return static_cast<int>(n);
}

base::UniqueFd lock(const Paths &p, int timeout_ms)
{
    // The directory is created first so that there is something to lock; the exclusive lock lasts
    // while the returned descriptor stays open.
    if (make_dir(p.dir) != 0) return {};
    base::UniqueFd fd = base::open_fd(p.dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (!fd || base::lock_fd_within(fd.get(), LOCK_EX, timeout_ms) != 0) return {};
    return fd;
}

std::optional<Record> read_record(const Paths &p, bool *unreadable)
{
    if (unreadable) *unreadable = false;
    std::string text;
    if (!read_text(p.record(), text)) {
        // Only a missing file (ENOENT) means nothing is pending; any other failure may hide a
        // pending change.
        if (unreadable) *unreadable = errno != ENOENT;
        return std::nullopt;
    }
    auto r = parse_record(text);
    if (!r && unreadable) *unreadable = true;
    return r;
}

bool pending(const Paths &p)
{
    // A file's existence alone decides, so a record that read_record refuses still counts as
    // pending.
    return ::access(p.record().c_str(), F_OK) == 0;
}

int write_record(const Paths &p, const Record &r)
{
    if (int e = make_dir(p.dir)) return e;
    return base::replace_file(p.record(), format_record(r), kPrivate);
}

int save_config(const Paths &p)
{
    if (int e = make_dir(p.dir)) return e;
    if (int e = make_dir(p.saved())) return e;
    // Copies left by an earlier change go first, so saved/ holds only the packages present now.
    remove_saved(p);
    for (const std::string &name : packages_in(p.config)) {
        std::string text;
        // errno may be zero after a failed read; EIO keeps the result nonzero for a partial
        // saved/.
        if (!read_text(p.config + "/" + name, text)) return errno ? errno : EIO;
        if (int e = base::replace_file(p.saved() + "/" + name, text, kPrivate)) return e;
    }
    sync_dir(p.saved());
    return 0;
}

int restore_packages(const Paths &p)
{
    // Only packages in saved/ are touched: a package created after the save stays in the
    // configuration.
    for (const std::string &name : packages_in(p.saved())) {
        const std::string target = p.config + "/" + name;
        std::string saved, now;
        if (!read_text(p.saved() + "/" + name, saved)) return errno ? errno : EIO;
        // A package whose bytes already equal the saved ones is not rewritten, so a repeated
        // restore leaves finished packages alone; an unreadable target is always rewritten.
        if (!read_text(target, now) || now != saved) {
            struct stat st {};
            // The existing file's permission bits are kept, e.g. 0644 stays 0644; a package
            // missing from the configuration comes back as 0600.
            const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : kPrivate;
            if (int e = base::replace_file(target, saved, mode)) return e;
        }
        // Changes staged over the newer package would be committed onto the old one.
        if (::unlink((p.staged + "/" + name).c_str()) < 0 && errno != ENOENT) return errno;
    }
    sync_dir(p.config);
    return 0;
}

int restore_config(const Paths &p)
{
    // On a failure the record and saved copies stay, so the change is still pending and the
    // restore can run again.
    if (int e = restore_packages(p)) return e;
    discard(p);
    return 0;
}

void discard(const Paths &p)
{
    ::unlink(p.record().c_str());
    // The record's removal is flushed before the copies go, so a cut between them leaves copies
    // without a record: not pending.
    sync_dir(p.dir);
    remove_saved(p);
}

}  // namespace rollback
