// The configuration backup: a plain tar archive (POSIX ustar) an operator can
// open with any tar, holding
//   "manifest"      format=1, model=, firmware=, time= and one line
//                   "file=NAME SIZE SHA256" per package (hex digest of its bytes)
//   "config/NAME"   each package of the configuration, as the store writes it
// Every member is a regular file of mode 0600: the packages hold the account's
// password hash and the network keys.
//
// check_archive reads such an archive with the distrust an upload deserves:
// bounded sizes, regular files only, known names only, and every byte
// accounted for by the manifest's checksums. Whether each package parses is
// for the store to say (the page loads them before it changes anything).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace webapid {

constexpr std::size_t kArchiveLimit = 1024 * 1024;  // the front server's upload limit
constexpr std::size_t kPackageLimit = 256 * 1024;
constexpr std::size_t kMemberLimit = 64;

struct ArchivePackage {
    std::string name;  // package name, member "config/NAME"
    std::string text;
};

struct ArchiveInfo {
    std::string model;
    std::string firmware;
    std::string time;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
};

// Why an archive is refused; the page says it in words.
enum class ArchiveFault {
    kNone,
    kTooLarge,        // "too_large": the archive, a member or their number past the limits
    kNotBackup,       // "not_backup": not a tar archive, or one without a manifest
    kDamaged,         // "damaged": a checksum, a size or the manifest does not match
    kForeign,         // "foreign": made by another model of router
    kSpecialFile,     // "special_file": a link, device, directory or other non-file member
    kOutside,         // "outside": a path outside the configuration
    kUnknownPackage,  // "unknown_package": a package this router does not have
    kUnparsable,      // "unparsable": a package the store cannot read (found by the page)
};
const char *archive_fault_name(ArchiveFault fault);

struct ArchiveCheck {
    ArchiveFault fault = ArchiveFault::kNone;
    std::string package;  // the package or member at fault, where there is one
    ArchiveInfo info;
    std::vector<ArchivePackage> packages;
};

// The names of the configuration's packages (those of the factory configuration).
bool known_package(std::string_view name);

std::string make_archive(const ArchiveInfo &info, const std::vector<ArchivePackage> &packages,
                         long long mtime);
ArchiveCheck check_archive(std::string_view archive, std::string_view model);

}  // namespace webapid
