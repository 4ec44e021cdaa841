// Pure parts of the memory and processor figures, kept apart from the /proc
// reading so they can be checked with tables of values.
#pragma once

namespace nexcommon {

// MemTotal (kB) rounded up to the board's nominal memory size: 8 MB .. 1 GB;
// above 512 MB always 1 GB; 4096 kB or less gives 0.
unsigned long round_mem_total(unsigned long mem_total_kb);

// (total - free) * 100 / total, truncated; 0 when either is 0.
int mem_use_percent(unsigned long total, unsigned long free);

// Busy share of the elapsed processor time between two samples, 1..100. No
// elapsed time counts as idle (1).
int cpu_use_percent(long long total1, long long idle1, long long total2, long long idle2);

}  // namespace nexcommon
