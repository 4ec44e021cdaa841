// Memory, processor and MTD helpers: memory and processor load for the status
// page, and opening a flash partition by name (through the board seam).
#include "mem_cpu_mtd.h"

#include "board.h"
#include "mtd_list.h"
#include "nexcommon.h"
#include "resources.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include "c_boundary.h"

namespace nexcommon {

unsigned long round_mem_total(unsigned long kb)
{
    static const unsigned long sizes[] = {8192, 16384, 32768, 65536, 131072, 262144, 524288};
    if (kb <= 4096) return 0;
    for (unsigned long size : sizes)
        if (kb <= size) return size;
    return 1048576;
}

int mem_use_percent(unsigned long total, unsigned long free)
{
    if (total == 0 || free == 0) return 0;
    // MemFree can only exceed the rounded total above 1 GB; that is no use.
    if (free >= total) return 0;
    return static_cast<int>((static_cast<unsigned long long>(total - free) * 100) / total);
}

int cpu_use_percent(long long total1, long long idle1, long long total2, long long idle2)
{
    long long elapsed = total2 - total1;
    if (elapsed <= 0) return 1;
    long long usage = (elapsed - (idle2 - idle1)) * 100 / elapsed;
    if (usage < 1) return 1;
    return usage > 100 ? 100 : static_cast<int>(usage);
}

namespace {

struct CpuSample {
    long long total = 0;
    long long idle = 0;
};

// The aggregate "cpu" line: user nice system idle iowait irq softirq steal
// guest. 64-bit counters: the sum of long-running counters exceeds 32 bits.
CpuSample read_cpu_line(FILE *f)
{
    char line[128] = {};
    CpuSample s;
    if (!fgets(line, sizeof line, f)) return s;
    long long v[9] = {};
    sscanf(line, "%*s%lld%lld%lld%lld%lld%lld%lld%lld%lld", &v[0], &v[1], &v[2], &v[3], &v[4],
           &v[5], &v[6], &v[7], &v[8]);
    for (long long x : v)
        s.total += x;
    s.idle = v[3];
    return s;
}

}  // namespace
}  // namespace nexcommon

using namespace nexcommon;

extern "C" {

int getMemInfoComlib(unsigned long *total, unsigned long *free)
{
    return base::c_boundary<int>(0, [&]() -> int {
        unsigned long mem_total = 0, mem_free = 0;
        if (total) *total = 0;
        if (free) *free = 0;
        UniqueFile f = open_file("/proc/meminfo", "r");
        if (!f) return 0;
        char line[128];
        while (read_line_cut(f.get(), line, sizeof line)) {
            char name[32] = {}, value[32] = {};
            if (sscanf(line, "%31s %31s", name, value) != 2) continue;
            if (strncmp(name, "MemTotal", 8) == 0)
                mem_total = strtoul(value, nullptr, 10);
            else if (strncmp(name, "MemFree", 7) == 0)
                mem_free = strtoul(value, nullptr, 10);
        }
        mem_total = round_mem_total(mem_total);
        if (total) *total = mem_total;
        if (free) *free = mem_free;
        return mem_use_percent(mem_total, mem_free);
    });
}

int getCpuUsePercentComlib(void)
{
    return base::c_boundary<int>(0, [&]() -> int {
        UniqueFile f = open_file("/proc/stat", "r");
        if (!f) return 0;
        CpuSample first = read_cpu_line(f.get());
        sleep(1);
        // /proc files are regenerated on every read from the start.
        rewind(f.get());
        CpuSample second = read_cpu_line(f.get());
        return cpu_use_percent(first.total, first.idle, second.total, second.idle);
    });
}

int mtdOpenComlib(const char *name, int flags)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!name) return -1;
        // The first line that contains the name anywhere, read in 80-byte pieces.
        auto entry = board::find_mtd(name, board::MtdNameMatch::kLineContains, 80);
        if (!entry) return -1;
        const int dev = entry->number;
        char path[32];
        snprintf(path, sizeof path, "/dev/mtd/%d", dev);
        int fd = board_open(path, flags | O_CLOEXEC);
        if (fd < 0) {
            snprintf(path, sizeof path, "/dev/mtd%d", dev);
            fd = board_open(path, flags | O_CLOEXEC);
        }
        if (fd < 0) {
            printf("\ndev:%s,ret:%d, name:%s\n", path, fd, name);
            perror("open mtd err:");
        }
        return fd;
    });
}

int getMtdPartSizeComlib(const char *name)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!name) return 0;
        // The name column as printed, quotes included, read in 128-byte pieces.
        auto entry = board::find_mtd(name, board::MtdNameMatch::kNameColumn, 128);
        return entry ? static_cast<int>(entry->size) : 0;
    });
}

}  // extern "C"
