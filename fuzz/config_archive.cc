// The configuration backup check: an uploaded archive of any bytes. What it
// accepts must be whole: known package names within the limits, which written
// again as a backup read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view archive(reinterpret_cast<const char *>(data), size);
    const webapid::ArchiveCheck c = webapid::check_archive(archive, "QCA953x-V1.0");
    if (c.fault != webapid::ArchiveFault::kNone) {
        if (!c.packages.empty()) std::abort();
        return 0;
    }
    if (c.packages.empty() || c.packages.size() >= webapid::kMemberLimit) std::abort();
    for (const auto &p : c.packages)
        if (!webapid::known_package(p.name) || p.text.size() > webapid::kPackageLimit) std::abort();
    const webapid::ArchiveCheck again =
        webapid::check_archive(webapid::make_archive(c.info, c.packages, 0), "QCA953x-V1.0");
    if (again.fault != webapid::ArchiveFault::kNone || again.packages.size() != c.packages.size())
        std::abort();
    return 0;
}
