/*
 * Writes and checks the configuration backup as a ustar archive. make_archive builds a manifest of
 * each package's size and SHA-256, then emits the manifest and the packages as members through
 * add_member and header, ending with two zero blocks. check_archive walks the 512-byte headers in
 * order, validating each with header_sum_ok and read_octal and collecting the manifest and the
 * config/ members. Only after the walk does it parse the manifest with read_manifest and match its
 * sizes and digests against the collected packages. Every refusal goes through refuse, so a
 * refused check carries no info and no packages.
 */
#include "config_archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sha256.h"

namespace webapid {

namespace {

// Every tar header and every padded body fills whole blocks of this size.
constexpr std::size_t kBlock = 512;
// A manifest larger than this is refused as damaged, even though it is well under kPackageLimit.
constexpr std::size_t kManifestLimit = 16 * 1024;
constexpr const char *kManifest = "manifest";
constexpr std::string_view kConfigDir = "config/";

// The packages of the factory configuration, sorted.
constexpr const char *kPackages[] = {
    "ddns",    "dhcp",     "dhcp6c",   "dhcrelay",  "dropbear",     "firewall",      "ipsec",
    "lacpd",   "lbd",      "luci",     "macsec",    "mcproxy",      "mcsd",          "multiwan",
    "network", "nss",      "pppoe",    "pure-ftpd", "qos",          "qvcloudserver", "radvd",
    "repacd",  "ripd",     "rstp",     "samba",     "skb_recycler", "ssid-steering", "system",
    "thermal", "ubootenv", "ucitrack", "uhttpd",    "upnpd",        "wireless",      "wsplcd",
};

// width - 1 octal digits and a NUL, as ustar writes numbers (values that do
// not fit keep their low digits; nothing written here comes near).
void octal(char *field, std::size_t width, unsigned long long value)
{
    // Fills digits from the right towards the left, so small values get leading zeros: width 8 and
    // value 0600 give "0000600" and a NUL.
    for (std::size_t i = width - 1; i-- > 0; value /= 8)
        field[i] = static_cast<char>('0' + value % 8);
    field[width - 1] = '\0';
}

// Builds the header of a regular file at the ustar offsets: name, mode, uid and gid, size, mtime,
// checksum at 148, type at 156, magic with its NUL, version, and owner and group names.
std::string header(const std::string &name, std::size_t size, long long mtime)
{
    std::string h(kBlock, '\0');
    char *p = h.data();
    // At most 99 bytes of the name are copied, so the field keeps a NUL; a longer name is cut.
    std::memcpy(p, name.data(), std::min<std::size_t>(name.size(), 99));
    octal(p + 100, 8, 0600);
    octal(p + 108, 8, 0);
    octal(p + 116, 8, 0);
    octal(p + 124, 12, size);
    // A negative time is written as 0, because the field holds an unsigned octal number.
    octal(p + 136, 12, static_cast<unsigned long long>(mtime < 0 ? 0 : mtime));
    // The checksum is summed with its own eight bytes counted as blanks, which header_sum_ok
    // repeats when reading.
    std::memset(p + 148, ' ', 8);
    p[156] = '0';
    std::memcpy(p + 257, "ustar", 6);
    std::memcpy(p + 263, "00", 2);
    std::memcpy(p + 265, "root", 4);
    std::memcpy(p + 297, "root", 4);
    // The sum of 512 bytes is at most 512 * 255 = 130560, octal 377000, so six digits always hold
    // it.
    unsigned sum = 0;
    for (unsigned char c : h)
        sum += c;
    std::snprintf(p + 148, 8, "%06o", sum);  // six digits, NUL, and the blank stays
    p[155] = ' ';
    return h;
}

// Appends the header, the body and zero padding up to the next block boundary: a 700-byte body
// gets (512 - 188) % 512 = 324 zeros, 1024 bytes in all, and a 512-byte body gets none because of
// the outer modulo.
void add_member(std::string &out, const std::string &name, std::string_view data, long long mtime)
{
    out += header(name, data.size(), mtime);
    out.append(data);
    out.append((kBlock - data.size() % kBlock) % kBlock, '\0');
}

// A numeric header field: octal digits, led by blanks or zeros, ended by a NUL
// or a blank. False for anything else (a base-256 number included).
bool read_octal(const char *field, std::size_t width, unsigned long long &value)
{
    std::size_t i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    value = 0;
    std::size_t digits = 0;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i, ++digits)
        value = value * 8 + static_cast<unsigned>(field[i] - '0');
    // One digit at least, and at most 11 so the value stays below 8^11; leading zeros count as
    // digits, so the 11 characters of "00000000600" pass.
    if (digits == 0 || digits > 11) return false;
    // Only NULs or blanks may follow the digits, as in a checksum field written "000123", NUL,
    // blank.
    for (; i < width; ++i)
        if (field[i] != '\0' && field[i] != ' ') return false;
    return true;
}

// Recomputes the sum with bytes 148 to 155 taken as blanks and compares it with the stored value;
// a checksum field that read_octal refuses fails too.
bool header_sum_ok(const unsigned char *h)
{
    unsigned long long stored;
    if (!read_octal(reinterpret_cast<const char *>(h) + 148, 8, stored)) return false;
    unsigned long long sum = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : h[i];
    return sum == stored;
}

// check_archive stops at the first such block and reads nothing after it.
bool all_zero(const unsigned char *h)
{
    return std::all_of(h, h + kBlock, [](unsigned char c) { return c == 0; });
}

// Only lowercase hex passes, so a digest written in uppercase is refused.
bool is_hex64(std::string_view s)
{
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// ASCII blank through tilde only: tabs, line ends and bytes above 0x7E fail whether char is signed
// or not.
bool printable(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

struct ManifestFile {
    std::string name;
    std::size_t size = 0;
    std::string sha256;
};

// The manifest's lines; false when it is malformed.
bool read_manifest(std::string_view text, ArchiveInfo &info, std::vector<ManifestFile> &files)
{
    bool format = false;
    // Each line must end in a newline, so text whose last line lacks one is refused; a repeated
    // model, firmware or time line replaces the earlier one.
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) return false;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const auto eq = line.find('=');
        if (eq == std::string_view::npos || !printable(line)) return false;
        const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "format") {
            if (value != "1") return false;
            format = true;
        } else if (key == "model") {
            info.model = value;
        } else if (key == "firmware") {
            info.firmware = value;
        } else if (key == "time") {
            info.time = value;
        } else if (key == "file") {
            // NAME runs up to the first space and the digest starts after the last, so a name
            // cannot hold a space, and any extra space lands in SIZE and fails the digit check.
            const auto a = value.find(' '), b = value.rfind(' ');
            if (a == std::string_view::npos || a == b) return false;
            ManifestFile f;
            f.name = value.substr(0, a);
            const std::string size(value.substr(a + 1, b - a - 1));
            f.sha256 = value.substr(b + 1);
            // At most seven digits, 9999999, so std::stoul below never throws.
            if (size.empty() || size.size() > 7 ||
                !std::all_of(size.begin(), size.end(),
                             [](char c) { return c >= '0' && c <= '9'; }) ||
                !is_hex64(f.sha256))
                return false;
            f.size = std::stoul(size);
            files.push_back(std::move(f));
        }  // other keys are for people
    }
    // format=1 must have appeared and model must be non-empty; firmware and time may be absent.
    return format && !info.model.empty();
}

// Only the fault and the named member or package are set; info and packages stay empty.
ArchiveCheck refuse(ArchiveFault fault, std::string what = {})
{
    ArchiveCheck c;
    c.fault = fault;
    c.package = std::move(what);
    return c;
}

}  // namespace

// Gives the word listed for each fault in the header; kNone and any value outside the enumeration
// give an empty string.
const char *archive_fault_name(ArchiveFault fault)
{
    switch (fault) {
        case ArchiveFault::kNone:
            return "";
        case ArchiveFault::kTooLarge:
            return "too_large";
        case ArchiveFault::kNotBackup:
            return "not_backup";
        case ArchiveFault::kDamaged:
            return "damaged";
        case ArchiveFault::kForeign:
            return "foreign";
        case ArchiveFault::kSpecialFile:
            return "special_file";
        case ArchiveFault::kOutside:
            return "outside";
        case ArchiveFault::kUnknownPackage:
            return "unknown_package";
        case ArchiveFault::kUnparsable:
            return "unparsable";
    }
    return "";
}

// The binary search needs kPackages kept sorted in byte order; a name added out of order may not
// be found. Matching is exact and case-sensitive.
bool known_package(std::string_view name)
{
    return std::binary_search(std::begin(kPackages), std::end(kPackages), name,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

// The manifest is the first member, then one config/NAME member per package in the order given,
// all with the same mtime. Names are not checked here, and check_archive accepts only archives
// holding at least one package.
std::string make_archive(const ArchiveInfo &info, const std::vector<ArchivePackage> &packages,
                         long long mtime)
{
    std::string manifest = "format=1\nmodel=" + info.model + "\nfirmware=" + info.firmware +
                           "\ntime=" + info.time + "\n";
    for (const auto &p : packages)
        manifest += "file=" + p.name + " " + std::to_string(p.text.size()) + " " +
                    base::sha256_hex(p.text) + "\n";
    std::string out;
    add_member(out, kManifest, manifest, mtime);
    for (const auto &p : packages)
        add_member(out, std::string(kConfigDir) + p.name, p.text, mtime);
    // check_archive needs only the first of these two blocks.
    out.append(2 * kBlock, '\0');
    return out;
}

ArchiveCheck check_archive(std::string_view archive, std::string_view model)
{
    // The size limit comes before any parsing, so an oversized upload is too_large even if it is
    // not tar.
    if (archive.size() > kArchiveLimit) return refuse(ArchiveFault::kTooLarge);
    // Anything shorter than one block, an empty upload included, or not whole blocks is not a
    // backup.
    if (archive.size() < kBlock || archive.size() % kBlock != 0)
        return refuse(ArchiveFault::kNotBackup);
    const auto *data = reinterpret_cast<const unsigned char *>(archive.data());
    std::size_t pos = 0, members = 0;
    std::string manifest;
    bool have_manifest = false, ended = false;
    std::vector<ArchivePackage> packages;
    while (pos + kBlock <= archive.size()) {
        const unsigned char *h = data + pos;
        if (all_zero(h)) {
            ended = true;
            break;
        }
        // A bad first header means the upload is not tar at all; a bad later one means a damaged
        // backup.
        if (!header_sum_ok(h) || std::memcmp(h + 257, "ustar", 5) != 0)
            return refuse(members == 0 ? ArchiveFault::kNotBackup : ArchiveFault::kDamaged);
        if (++members > kMemberLimit) return refuse(ArchiveFault::kTooLarge);
        const char *raw = reinterpret_cast<const char *>(h);
        std::string name(raw, strnlen(raw, 100));
        const std::string prefix(raw + 345, strnlen(raw + 345, 155));
        // The prefix field is joined with a slash, so a prefix "/etc" before "config/network"
        // gives "/etc/config/network", later refused as outside.
        if (!prefix.empty()) name = prefix + "/" + name;
        const char type = raw[156];
        // Only '0' or the older NUL type, a regular file, passes; links, devices and directories
        // are refused by their joined name.
        if (type != '0' && type != '\0') return refuse(ArchiveFault::kSpecialFile, name);
        unsigned long long size;
        if (!read_octal(raw + 124, 12, size)) return refuse(ArchiveFault::kDamaged, name);
        // This limit applies to the manifest too, before its own smaller one.
        if (size > kPackageLimit) return refuse(ArchiveFault::kTooLarge, name);
        pos += kBlock;
        // The body is rounded up to whole blocks, 700 giving 1024; comparing with the bytes left
        // after pos keeps the addition out of the check.
        const std::size_t padded = (size + kBlock - 1) / kBlock * kBlock;
        if (padded > archive.size() - pos) return refuse(ArchiveFault::kDamaged, name);
        const std::string_view body = archive.substr(pos, size);
        pos += padded;
        if (name == kManifest) {
            // A second manifest member, or one over 16 KiB, is damaged; the manifest may stand at
            // any position.
            if (have_manifest || size > kManifestLimit) return refuse(ArchiveFault::kDamaged, name);
            have_manifest = true;
            manifest = body;
            continue;
        }
        if (name.compare(0, kConfigDir.size(), kConfigDir) != 0)
            return refuse(ArchiveFault::kOutside, name);
        const std::string package = name.substr(kConfigDir.size());
        // A package must be one path element, so "config/../passwd" and nested paths are outside.
        if (package.empty() || package.find('/') != std::string::npos || package == "." ||
            package == "..")
            return refuse(ArchiveFault::kOutside, name);
        if (!known_package(package)) return refuse(ArchiveFault::kUnknownPackage, package);
        // Each package may appear only once; the scan is bounded by kMemberLimit members.
        for (const auto &p : packages)
            if (p.name == package) return refuse(ArchiveFault::kDamaged, package);
        packages.push_back({package, std::string(body)});
    }
    // Data that runs out without a zero block is damaged once a member has been read.
    if (!ended) return refuse(members ? ArchiveFault::kDamaged : ArchiveFault::kNotBackup);
    if (!have_manifest) return refuse(ArchiveFault::kNotBackup);

    ArchiveCheck c;
    std::vector<ManifestFile> files;
    if (!read_manifest(manifest, c.info, files)) return refuse(ArchiveFault::kDamaged, kManifest);
    // The model is compared only after the manifest parses, so a malformed manifest from another
    // model is reported as damaged.
    if (c.info.model != model) return refuse(ArchiveFault::kForeign);
    // The counts must match and there must be at least one package; each manifest line is then
    // looked up by name and matched on size and digest.
    if (files.size() != packages.size() || packages.empty())
        return refuse(ArchiveFault::kDamaged, kManifest);
    for (const auto &f : files) {
        if (!known_package(f.name)) return refuse(ArchiveFault::kUnknownPackage, f.name);
        const auto p = std::find_if(packages.begin(), packages.end(),
                                    [&](const ArchivePackage &x) { return x.name == f.name; });
        // A listed package absent from the archive, or one whose size or digest differs, is named
        // as damaged.
        if (p == packages.end() || p->text.size() != f.size ||
            base::sha256_hex(p->text) != f.sha256)
            return refuse(ArchiveFault::kDamaged, f.name);
    }
    c.packages = std::move(packages);
    return c;
}

}  // namespace webapid
