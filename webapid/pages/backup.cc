// Configuration backup and restore, and what the firmware page shows of an
// uploaded image before the owner confirms.
//
// A backup is the committed configuration packages in one archive
// (config_archive.h), sent base64-encoded in the reply. A restore takes an
// archive the front server's upload script put at kBackupUpload, checks it
// whole (structure, model, checksums, names, and that the store reads every
// package) and only then replaces the packages together (base::FileSwap: a
// power cut leaves all old or all new ones) and restarts the router.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "config_archive.h"
#include "file_swap.h"
#include "handlers.h"
#include "nexcommon.h"
#include "nexplatcommon.h"
#include "page.h"
#include "sha256.h"
#include "stream.h"
#include "uci_access.h"

extern "C" {
#include "uci.h"
}

namespace webapid {

namespace {

constexpr const char *kConfigDir = "/etc/config";
constexpr const char *kBackupUpload = "/tmp/backup.tar";
// Beside /etc/config, on its file system: the packages wait here for the switch.
constexpr const char *kRestoreDir = "/etc/.restore";
// A check without a restore stages in memory-backed /tmp, never on the flash.
constexpr const char *kCheckDir = "/tmp/.restore-check";
constexpr const char *kFirmwareImage = "/tmp/tmpFW";
constexpr const char *kFirmwareCheck = "/tmp/chkfirm";
constexpr std::size_t kVersionMax = 63;

// The whole file at path, up to limit bytes; false when it cannot be read or is
// larger (too_large then says so).
bool read_bounded(const char *path, std::size_t limit, std::string &out, bool &too_large)
{
    too_large = false;
    base::UniqueFile f = base::open_file(path, "rb");
    if (!f) return false;
    out.clear();
    char buf[16384];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        if (out.size() + n > limit) {
            too_large = true;
            return false;
        }
        out.append(buf, n);
    }
    return !std::ferror(f.get());
}

std::string base64(std::string_view in)
{
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16 |
                           static_cast<unsigned char>(in[i + 1]) << 8 |
                           static_cast<unsigned char>(in[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < in.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string model()
{
    return getHardwareVersionComlib();
}

std::string utc_text(std::time_t now, const char *format)
{
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

struct ContextFree {
    void operator()(uci_context *ctx) const { uci_free_context(ctx); }
};

// Loads every staged package with the store; the name of the first that does
// not read, or "". tz receives the time zone of the staged system package.
bool packages_read(const std::string &dir, const std::vector<ArchivePackage> &packages,
                   std::string &bad, std::string &tz)
{
    std::unique_ptr<uci_context, ContextFree> ctx(uci_alloc_context());
    if (!ctx) return false;
    const std::string nosave = dir + "/.nosave";  // never made: no staged changes
    if (uci_set_confdir(ctx.get(), dir.c_str()) != UCI_OK ||
        uci_set_savedir(ctx.get(), nosave.c_str()) != UCI_OK)
        return false;
    for (const auto &p : packages) {
        uci_package *pkg = nullptr;
        if (uci_load(ctx.get(), p.name.c_str(), &pkg) != UCI_OK || !pkg) {
            bad = p.name;
            return true;
        }
    }
    std::string path = "system.@system[0].timezone";
    uci_ptr ptr{};
    if (uci_lookup_ptr(ctx.get(), &ptr, path.data(), true) == UCI_OK && ptr.o)
        if (const char *v = uci_access::option_string(ptr.o)) tz = v;
    return true;
}

mode_t mode_of(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0600;
}

// Refuses with the archive's fault: 10002 with "reason" (and "package").
int refuse_archive(json_object *reply, ArchiveFault fault, const std::string &what)
{
    reply_str(reply, "reason", archive_fault_name(fault));
    if (!what.empty()) reply_str(reply, "package", what.c_str());
    return kResultBadParam;
}

// Checks the uploaded archive and stages its packages in swap (begun in a work
// directory). kResultOk with check filled and tz set, or the refusal.
int check_upload(base::FileSwap &swap, const std::string &dir, ArchiveCheck &check, std::string &tz,
                 json_object *reply)
{
    std::string archive;
    bool too_large = false;
    if (!read_bounded(kBackupUpload, kArchiveLimit, archive, too_large)) {
        if (too_large) return refuse_archive(reply, ArchiveFault::kTooLarge, "");
        reply_str(reply, "reason", "missing");
        return kResultRefused;
    }
    check = check_archive(archive, model());
    if (check.fault != ArchiveFault::kNone)
        return refuse_archive(reply, check.fault, check.package);
    if (swap.begin() != 0) return kResultRefused;
    for (const auto &p : check.packages) {
        const std::string target = std::string(kConfigDir) + "/" + p.name;
        if (swap.stage(p.name, p.text, mode_of(target), target) != 0) return kResultRefused;
    }
    std::string bad;
    if (!packages_read(dir, check.packages, bad, tz)) return kResultRefused;
    if (!bad.empty()) return refuse_archive(reply, ArchiveFault::kUnparsable, bad);
    reply_str(reply, "model", check.info.model.c_str());
    reply_str(reply, "firmware", check.info.firmware.c_str());
    reply_str(reply, "time", check.info.time.c_str());
    reply_int(reply, "packages", static_cast<int>(check.packages.size()));
    return kResultOk;
}

// A non-empty line of printable ASCII of at most max characters.
bool printable_line(const std::string &text, std::size_t max)
{
    if (text.empty() || text.size() > max) return false;
    for (char c : text)
        if (c < ' ' || c > '~') return false;
    return true;
}

}  // namespace

int backup(Request &req, json_object *reply)
{
    if (req.function() != 0) return kResultBadParam;
    std::vector<ArchivePackage> packages;
    base::UniqueDir dir = base::open_dir(kConfigDir);
    if (!dir) return kResultRefused;
    std::vector<std::string> names;
    while (const dirent *e = ::readdir(dir.get()))
        if (known_package(e->d_name)) names.emplace_back(e->d_name);
    std::sort(names.begin(), names.end());
    for (const auto &name : names) {
        ArchivePackage p{name, {}};
        bool too_large = false;
        const std::string path = std::string(kConfigDir) + "/" + name;
        if (!read_bounded(path.c_str(), kPackageLimit, p.text, too_large)) return kResultRefused;
        packages.push_back(std::move(p));
    }
    const std::time_t now = std::time(nullptr);
    const ArchiveInfo info{model(), getSoftVersionComlib(), utc_text(now, "%Y-%m-%dT%H:%M:%SZ")};
    const std::string archive = make_archive(info, packages, now);
    if (archive.size() > kArchiveLimit) return kResultRefused;  // could not be restored
    std::string name = "backup-" + info.model + "-" + utc_text(now, "%Y%m%d-%H%M") + ".tar";
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    reply_str(reply, "name", name.c_str());
    reply_int(reply, "size", static_cast<int>(archive.size()));
    reply_str(reply, "sha256", base::sha256_hex(archive).c_str());
    reply_str(reply, "archive", base64(archive).c_str());
    return kResultOk;
}

int restore(Request &req, json_object *reply)
{
    const int function = req.function();
    if (function != 0 && function != 1) return kResultBadParam;
    ArchiveCheck check;
    std::string tz;
    if (function == 0) {  // what the archive would give back, changing nothing
        base::FileSwap swap(kCheckDir);
        return check_upload(swap, kCheckDir, check, tz, reply);
    }
    base::FileSwap swap(kRestoreDir);
    int result = check_upload(swap, kRestoreDir, check, tz, reply);
    if (result == kResultOk && printable_line(tz, 100) &&
        swap.stage("TZ", tz + "\n", 0644, "/etc/TZ") != 0)
        result = kResultRefused;
    // A commit that fails before its journal leaves the old configuration; one
    // that fails after it leaves the new one for the next boot to complete.
    if (result == kResultOk && swap.commit() != 0) result = kResultRefused;
    ::unlink(kBackupUpload);  // checked once: a new try uploads again
    if (result != kResultOk) return result;
    send_action(base::SystemAction::kReboot);
    reply_int(reply, "reboot", 1);
    return kResultOk;
}

int firmware_check(Request &req, json_object *reply)
{
    if (req.function() != 0) return kResultBadParam;
    if (int err = checkFirmwarePlatformlib()) {
        reply_int(reply, "errornum", err);
        return kResultBadImage;
    }
    base::UniqueFile f = base::open_file(kFirmwareImage, "rb");
    if (!f) {
        reply_int(reply, "errornum", 1);
        return kResultBadImage;
    }
    base::Sha256 sum;
    long long size = 0;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        sum.update(buf, n);
        size += static_cast<long long>(n);
    }
    // The checker names the image's version on the line after its code.
    std::string version;
    if (base::UniqueFile c = base::open_file(kFirmwareCheck, "r")) {
        char line[128];
        if (std::fgets(line, sizeof line, c.get()) && std::fgets(line, sizeof line, c.get()) &&
            std::strncmp(line, "VERSION=", 8) == 0) {
            version = line + 8;
            while (!version.empty() && (version.back() == '\n' || version.back() == '\r'))
                version.pop_back();
            if (!printable_line(version, kVersionMax)) version.clear();
        }
    }
    reply_int(reply, "size", static_cast<int>(size));
    reply_str(reply, "sha256", sum.hex().c_str());
    reply_str(reply, "version", version.c_str());
    return kResultOk;
}

}  // namespace webapid
