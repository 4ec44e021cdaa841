/*
 * Checks that a backup reads back whole through make_archive and check_archive, and which fault
 * and which package name each kind of bad upload gets. good builds a two-package archive.
 * with_header edits one member's header and signs it again, so the checksum passes and only the
 * later checks can refuse it. Every refused case must also come back with no packages.
 */
#include "config_archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace webapid {
namespace {

constexpr const char *kModel = "QCA953x-V1.0";

// The info given here is what check_archive must hand back in c.info.
std::string archive_of(std::vector<ArchivePackage> packages, const char *model = kModel)
{
    return make_archive({model, "brisk-new-v28-p2", "2026-01-02T03:04:05Z"}, packages, 1767323045);
}

std::string good()
{
    return archive_of({{"network", "\nconfig interface 'lan'\n\toption ipaddr '192.168.1.1'\n"},
                       {"system", "\nconfig system\n\toption hostname 'OpenWrt'\n"}});
}

// The header of the n-th member (0: the manifest), changed by edit, its checksum
// made right again, as a tool that writes such members would.
std::string with_header(std::string tar, int n, const std::function<void(char *)> &edit)
{
    // Skips n members by reading each size field's first 11 octal digits at offset 124 and
    // stepping over the header and the padded body.
    std::size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        unsigned long long size = std::stoull(std::string(tar.data() + pos + 124, 11), nullptr, 8);
        pos += 512 + (size + 511) / 512 * 512;
    }
    char *h = tar.data() + pos;
    // The edit runs before the checksum is recomputed, so any change it makes to bytes 148 to 155
    // is overwritten.
    edit(h);
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += static_cast<unsigned char>(h[i]);
    // Same layout as header writes: six digits and a NUL, with byte 155 left blank by the memset.
    std::snprintf(h + 148, 8, "%06o", sum);
    return tar;
}

TEST(ConfigArchive, ABackupReadsBackWhole)
{
    const ArchiveCheck c = check_archive(good(), kModel);
    ASSERT_EQ(c.fault, ArchiveFault::kNone) << c.package;
    EXPECT_EQ(c.info.firmware, "brisk-new-v28-p2");
    EXPECT_EQ(c.info.time, "2026-01-02T03:04:05Z");
    ASSERT_EQ(c.packages.size(), 2u);
    // Packages come back in archive order, the order given to make_archive, so index 1 is system.
    EXPECT_EQ(c.packages[1].name, "system");
    EXPECT_EQ(c.packages[1].text, "\nconfig system\n\toption hostname 'OpenWrt'\n");
    EXPECT_EQ(good().size() % 512, 0u);
}

TEST(ConfigArchive, EveryFaultIsNamed)
{
    std::string flipped = good();
    // One changed body byte leaves the tar intact; only the manifest digest catches it, naming the
    // package.
    flipped[flipped.find("192.168")] = '9';
    std::string short_tar = good();
    // 1536 bytes keep the manifest header, its one padded block and the network header, so the
    // network body no longer fits and that member is damaged.
    short_tar.resize(1536);
    // One byte over kPackageLimit is refused from its header, before the body is read.
    const std::string big_package(kPackageLimit + 1, '#');
    std::string huge = good();
    // Appending 1 MiB of zeros pushes the upload past kArchiveLimit.
    huge.append(kArchiveLimit, '\0');
    // Each case gives the expected fault and the name reported; renaming the manifest to
    // config/dhcp leaves a valid tar without a manifest, hence not_backup with no name.
    const struct {
        const char *what;
        std::string archive;
        ArchiveFault fault;
        const char *package;
    } cases[] = {
        {"a changed byte", flipped, ArchiveFault::kDamaged, "network"},
        {"cut short", short_tar, ArchiveFault::kDamaged, "config/network"},
        {"another model", archive_of({{"system", "x"}}, "Other-V2"), ArchiveFault::kForeign, ""},
        {"unknown package", archive_of({{"shadow", "x"}}), ArchiveFault::kUnknownPackage, "shadow"},
        {"a symbolic link",
         with_header(good(), 1,
                     [](char *h) {
                         // Type '2' with a link name; the signature is redone, so only the type
                         // check can refuse it.
                         h[156] = '2';
                         std::strcpy(h + 157, "/etc/shadow");
                     }),
         ArchiveFault::kSpecialFile, "config/network"},
        {"a hard link", with_header(good(), 2, [](char *h) { h[156] = '1'; }),
         ArchiveFault::kSpecialFile, "config/system"},
        {"a device", with_header(good(), 1, [](char *h) { h[156] = '3'; }),
         ArchiveFault::kSpecialFile, "config/network"},
        {"a directory", with_header(good(), 1, [](char *h) { h[156] = '5'; }),
         ArchiveFault::kSpecialFile, "config/network"},
        {"a path up", with_header(good(), 1, [](char *h) { std::strcpy(h, "config/../passwd"); }),
         ArchiveFault::kOutside, "config/../passwd"},
        {"an absolute path", with_header(good(), 1, [](char *h) { std::strcpy(h, "/etc/passwd"); }),
         ArchiveFault::kOutside, "/etc/passwd"},
        {"a prefix", with_header(good(), 1, [](char *h) { std::strcpy(h + 345, "/etc"); }),
         ArchiveFault::kOutside, "/etc/config/network"},
        {"a package too big", archive_of({{"system", big_package}}), ArchiveFault::kTooLarge,
         "config/system"},
        {"an archive too big", huge, ArchiveFault::kTooLarge, ""},
        {"no tar at all", std::string(1024, 'x'), ArchiveFault::kNotBackup, ""},
        {"empty", "", ArchiveFault::kNotBackup, ""},
        {"no manifest", with_header(good(), 0, [](char *h) { std::strcpy(h, "config/dhcp"); }),
         ArchiveFault::kNotBackup, ""},
    };
    for (const auto &c : cases) {
        const ArchiveCheck r = check_archive(c.archive, kModel);
        // Faults are compared by their words, so a failure prints readable names.
        EXPECT_EQ(archive_fault_name(r.fault), std::string(archive_fault_name(c.fault))) << c.what;
        EXPECT_EQ(r.package, c.package) << c.what;
        EXPECT_TRUE(r.packages.empty()) << c.what;
    }
}

TEST(ConfigArchive, KnownPackagesAreTheFactoryOnes)
{
    // Matching is exact: a different case, a trailing blank, a path or the empty name is unknown.
    for (const char *name : {"ddns", "network", "pure-ftpd", "ssid-steering", "wsplcd"})
        EXPECT_TRUE(known_package(name)) << name;
    for (const char *name : {"", "shadow", "Network", "../network", "network "})
        EXPECT_FALSE(known_package(name)) << name;
}

}  // namespace
}  // namespace webapid
