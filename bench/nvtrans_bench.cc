// nvtrans_bench: mean time of one read by nvram name through libnvtrans
// (fresh UCI context, package load, lookup, value text), over 1000 reads of
// SSID1 and of one name per package kind.
//
// Reads the configuration at /etc/config, so run it inside a board:
//   tests/in-board <build>/bin/nvtrans_bench
//   sim/board exec <build>/bin/nvtrans_bench     (a running board)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "nvtrans.h"

namespace {

constexpr int kReads = 1000;

struct Name {
    int block;
    const char *name;
};

// Silences the per-call diagnostics on standard output while timing.
class QuietStdout {
public:
    QuietStdout() : saved_(dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

double mean_micros(const Name &n)
{
    char value[NVTRANS_VALUE_MAX];
    QuietStdout quiet;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kReads; ++i)
        nvram_get_form_uci(n.block, n.name, value);
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kReads;
}

}  // namespace

int main()
{
    const Name names[] = {{33, "SSID1"}, {15, "wanMode"}, {35, "eth0hw"}, {1, "DDNSEnabled"}};
    for (const Name &n : names)
        std::printf("nvram_get_form_uci(%d, %s): %d reads, mean %.1f us\n", n.block, n.name, kReads,
                    mean_micros(n));
    return 0;
}
