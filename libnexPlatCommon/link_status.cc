// Wired link state: the WAN port's carrier and the switch ports' link bits.
#include "nexplatcommon.h"

#include "platform_io.h"
#include "unique_fd.h"

#include <fcntl.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include "c_boundary.h"

namespace {

// Driver-private switch register read (SIOCDEVPRIVATE + 1) on the bridge.
constexpr unsigned long kSwitchRegRead = 0x89F1;
// Port p's status register: (p << 8) + 0x3008; bit 0 is link up.
constexpr uint32_t kPortStatusReg = 0x3008;

struct SwitchReg {
    uint32_t reg;
    uint32_t val;
};

}  // namespace

extern "C" int getWanPortPhyStatusPlatformlib(void)
{
    return base::c_boundary<int>(0, [&]() -> int {
        // The kernel's carrier flag of the WAN port: "1" with a link; a port
        // that is down or missing reads as no link.
        char path[64];
        std::snprintf(path, sizeof path, "/sys/class/net/%s/carrier", getWanIfPhyNamePlatformlib());
        base::UniqueFd fd = base::open_fd(path, O_RDONLY);
        char flag = '0';
        if (!fd || ::read(fd.get(), &flag, 1) != 1) return 0;
        return flag == '1' ? 1 : 0;
    });
}

extern "C" int getPortPhyStatusPlatformlib(int port)
{
    return base::c_boundary<int>(0, [&]() -> int {
        int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0) return 0;
        SwitchReg r{(static_cast<uint32_t>(port) << 8) + kPortStatusReg, 0};
        ifreq ifr;
        std::memset(&ifr, 0, sizeof ifr);
        std::strncpy(ifr.ifr_name, getLanIfNamePlatformlib(), IFNAMSIZ - 1);
        ifr.ifr_data = reinterpret_cast<char *>(&r);
        int rc = ioctl(s, kSwitchRegRead, &ifr);
        close(s);
        if (rc < 0) {
            std::printf("[%s][%d] rtn[%d] \n", "getPortPhyStatusPlatformlib", 941, 0);
            return 0;
        }
        std::printf("reg.val =%08x\n", r.val);
        return static_cast<int>(r.val & 1);
    });
}
