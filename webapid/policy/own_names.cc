#include "own_names.h"

#include <sys/stat.h>

#include <array>
#include <memory>
#include <string>

#include "nvtrans.h"
#include "uci_access.h"

namespace webapid {
namespace {

// The DHCP configuration's domain has no nvram name of its own.
constexpr const char *kDomainPath = "dhcp.@dnsmasq[0].domain";
constexpr const char *kHostNameSetting = "HostName";

struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    time_t sec = 0;  // 64 bits also on 32-bit processors with musl
    long nsec = 0;
    bool operator==(const Stamp &) const = default;
};

Stamp stamp(const std::string &path)
{
    struct stat st;
    Stamp s;
    if (stat(path.c_str(), &st) != 0) return s;
    s = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    return s;
}

struct ContextFree {
    void operator()(uci_context *ctx) const { uci_free_context(ctx); }
};

// The string value at a UCI path; empty when it is missing or a list.
std::string uci_string(uci_context *ctx, const std::string &path)
{
    std::string buf = path;  // the lookup splits its argument in place
    uci_ptr ptr{};
    if (uci_lookup_ptr(ctx, &ptr, buf.data(), true) != UCI_OK || !ptr.o) return {};
    const char *v = uci_access::option_string(ptr.o);
    return v ? v : "";
}

std::string package_of(const std::string &path)
{
    return path.substr(0, path.find('.'));
}

// Where the names live: their UCI paths and the files whose change means they
// must be read again.
struct Sources {
    std::string host_path;
    std::array<std::string, 4> files;

    Sources()
    {
        char path[128] = "";
        QueryNvramString(getStrTransSystemPoint(), getTransSystemLength(), kHostNameSetting, path);
        host_path = path;
        std::string host_pkg = package_of(host_path), domain_pkg = package_of(kDomainPath);
        files = {UCI_CONFDIR "/" + host_pkg, UCI_CONFDIR "/" + domain_pkg,
                 UCI_SAVEDIR "/" + host_pkg, UCI_SAVEDIR "/" + domain_pkg};
    }
};

}  // namespace

const OwnNames &router_own_names()
{
    static const Sources sources;
    static OwnNames names;
    static std::array<Stamp, 4> seen;
    static bool loaded = false;

    std::array<Stamp, 4> now;
    for (size_t i = 0; i < now.size(); ++i)
        now[i] = stamp(sources.files[i]);
    if (loaded && now == seen) return names;

    std::unique_ptr<uci_context, ContextFree> ctx(uci_alloc_context());
    if (!ctx) return names;  // keep what was known; try again next time
    names.host_name =
        sources.host_path.empty() ? std::string() : uci_string(ctx.get(), sources.host_path);
    names.domain = uci_string(ctx.get(), kDomainPath);
    seen = now;
    loaded = true;
    return names;
}

}  // namespace webapid
