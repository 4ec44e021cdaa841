// nvtool's argument handling: any argument vector (words separated by NUL
// bytes in the input) runs against a private copy of the board's factory
// configuration, never against /etc/config or /tmp/.uci.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nvtool.h"
#include "uci.h"

namespace fs = std::filesystem;

namespace {

// Longer vectors only repeat what shorter ones do, more slowly.
constexpr size_t kMaxWords = 16;

struct Scratch {
    fs::path dir, conf, save;
    std::vector<std::pair<std::string, std::string>> packages;  // name, factory text
};

Scratch &scratch()
{
    static Scratch s;
    return s;
}

void write_packages()
{
    Scratch &s = scratch();
    fs::remove_all(s.conf);
    fs::create_directories(s.conf);
    for (const auto &[name, text] : s.packages)
        std::ofstream(s.conf / name, std::ios::binary) << text;
}

void remove_scratch()
{
    fs::remove_all(scratch().dir);
}

}  // namespace

extern "C" struct uci_context *__real_uci_alloc_context(void);

// Every context of the tool reads and stages in the scratch directory.
extern "C" struct uci_context *__wrap_uci_alloc_context(void)
{
    uci_context *ctx = __real_uci_alloc_context();
    if (ctx) {
        uci_set_confdir(ctx, scratch().conf.c_str());
        uci_set_savedir(ctx, scratch().save.c_str());
    }
    return ctx;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Scratch &s = scratch();
    char tmpl[] = "nvtool_args.XXXXXX";  // in the fuzzer's working directory
    if (!mkdtemp(tmpl)) std::abort();
    s.dir = fs::absolute(tmpl);
    s.conf = s.dir / "config";
    s.save = s.dir / "save";
    for (const auto &entry : fs::directory_iterator(NEX_SOURCE_DIR "/sim/rootfs/etc/config")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        s.packages.emplace_back(entry.path().filename(), text.str());
    }
    write_packages();
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> words{"nvtool"};
    std::string text(reinterpret_cast<const char *>(data), size);
    for (size_t at = 0; at <= size && words.size() <= kMaxWords;) {
        size_t end = text.find('\0', at);
        if (end == std::string::npos) end = size;
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char *> argv;
    bool commits = false;
    for (std::string &w : words) {
        argv.push_back(w.data());
        commits = commits || w == "commit";
    }
    argv.push_back(nullptr);
    nvtool_main(static_cast<int>(words.size()), argv.data());

    // The next input starts from the factory state again.
    fs::remove_all(scratch().save);
    if (commits) write_packages();
    return 0;
}
