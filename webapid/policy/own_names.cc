#include "own_names.h"

#include <string>

#include "nvtrans.h"

namespace webapid {
namespace {

// The DHCP configuration's domain has no nvram name of its own.
constexpr const char *kDomainPath = "dhcp.@dnsmasq[0].domain";
constexpr const char *kHostNameSetting = "HostName";

std::string host_name_path()
{
    char path[128] = "";
    QueryNvramString(getStrTransSystemPoint(), getTransSystemLength(), kHostNameSetting, path);
    return path;
}

// A name as it stands now; what was known stays when it cannot be read.
void refresh(std::string &name, const std::string &path)
{
    char value[NVTRANS_VALUE_MAX];
    const int result = path.empty() ? 1 : nvram_get_uci_path(path.c_str(), value);
    if (result == 0)
        name = value;
    else if (result == 1)
        name.clear();
}

}  // namespace

const OwnNames &router_own_names()
{
    static const std::string host_path = host_name_path();
    static OwnNames names;
    refresh(names.host_name, host_path);
    refresh(names.domain, kDomainPath);
    return names;
}

}  // namespace webapid
