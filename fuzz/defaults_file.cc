// The factory defaults file reader: header search, entries, line limits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "defaults_file.h"

namespace defaults = platform::defaults;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;  // fmemopen refuses an empty buffer
    // fmemopen takes a writable buffer, so the input is copied first.
    std::string text(reinterpret_cast<const char *>(data), size);
    FILE *f = fmemopen(text.data(), text.size(), "r");
    if (!f) return 0;
    std::string bad;
    defaults::read_file(
        f,
        [](const defaults::Entry &e) {
            // Each entry must keep parse_entry's rules: no '=' in the name, no line end in the
            // value, and together at most 1024 less 3 characters (the terminator, the '=' and a
            // line end).
            if (e.name.find('=') != std::string::npos ||
                e.value.find_first_of("\r\n") != std::string::npos ||
                e.name.size() + e.value.size() > defaults::kLineBuffer - 3)
                std::abort();
        },
        bad);
    std::fclose(f);
    // bad is what fgets stored, so it stays below the buffer size.
    if (bad.size() >= defaults::kLineBuffer) std::abort();
    return 0;
}
