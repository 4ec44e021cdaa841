// nvtool's commands: read, write, delete, list and commit configuration by
// nvram name.
#include "nvtool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "nvtrans.h"

namespace {

const char kUsage[] =
    "Usage:\n\tnvtool show\n\tnvtool get variable\n\tnvtool set variable=value [set ...]\n"
    "\tnvtool unset variable [unset ...]\n\tnvtool commit\n";

// Read buffer of get (the read cuts values well below it).
constexpr std::size_t kGetBuffer = 1024;
// getall of block 1 appends up to 16 entries of name (<= 20 bytes), "=" and a
// value (< 128 bytes) with separators: 16 * 150 fits.
constexpr std::size_t kGetallBuffer = 4096;

// The fixed list setall writes: DDNS on with a provider.
const char kSetallList[] = "DDNSEnabled=1\\DDNSProvider=dyndns.org";

// Buffers come from the C library and nothing throws (nvtool is built without
// exceptions): nvtool uses nothing of the C++ runtime, so a build that links
// the runtime into each program adds none of it here.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
using Buffer = std::unique_ptr<char, FreeDeleter>;

Buffer zeroed(std::size_t size)
{
    return Buffer(static_cast<char *>(std::calloc(size, 1)));
}

int usage_error()
{
    std::fputs(kUsage, stderr);
    return 1;
}

int run_get(const char *name)
{
    int block = getUciBlockIndex(name);
    Buffer buffer = zeroed(kGetBuffer);
    nvram_get_form_uci(block, name, buffer.get());
    if (buffer) std::printf("%s\n", buffer.get());
    return 0;
}

int run_set(const char *word)
{
    const char *equals = std::strchr(word, '=');
    if (!equals) return -1;
    Buffer name(strndup(word, static_cast<std::size_t>(equals - word)));
    if (!name) return -1;
    int block = getUciBlockIndex(name.get());
    return nvram_set_form_uci(block, name.get(), equals + 1);
}

int run_unset(const char *name)
{
    return nvram_unset_from_uci(getUciBlockIndex(name), name);
}

void run_getall()
{
    Buffer buffer = zeroed(kGetallBuffer);
    if (!buffer) return;
    nvram_getall_from_uci(1, buffer.get());
    std::printf("%s\n", buffer.get());
}

void run_setall()
{
    char list[sizeof kSetallList];
    std::memcpy(list, kSetallList, sizeof list);
    nvram_setall_form_uci(1, list);
}

void run_show()
{
    for (int block = 1; block <= NVTRANS_BLOCK_COUNT; ++block)
        nvram_show_from_uci(block);
}

bool takes_argument(const char *word)
{
    return std::strcmp(word, "get") == 0 || std::strcmp(word, "unset") == 0 ||
           std::strcmp(word, "set") == 0;
}

}  // namespace

int nvtool_main(int argc, char **argv)
{
    if (argc < 2) return usage_error();
    int status = -1;
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        if (std::strcmp(word, "show") == 0) {
            run_show();
        } else if (takes_argument(word)) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "Command '%s' requires an argument!\n", word);
                return usage_error();
            }
            const char *arg = argv[++i];
            switch (word[0]) {
                case 'g':
                    status = run_get(arg);
                    break;
                case 's':
                    status = run_set(arg);
                    break;
                default:
                    status = run_unset(arg);
                    break;
            }
        } else if (std::strcmp(word, "commit") == 0) {
            if (i + 1 < argc) {
                ++i;  // the word only selects the single-package commit
                status = nvram_commit_pacakge_from_uci(2);
            } else {
                status = nvram_commit_from_uci();
            }
        } else if (std::strcmp(word, "getall") == 0) {
            run_getall();
        } else if (std::strcmp(word, "setall") == 0) {
            run_setall();
        } else {
            std::fprintf(stderr, "Unknown option '%s' !\n", word);
            return usage_error();
        }
    }
    return status;
}
