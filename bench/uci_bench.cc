// Speed of the UCI store on its hot paths: every translation call loads one
// package in a fresh context and looks one option up; a write stages one
// option and commits the package. Runs against a scratch directory under
// $TMPDIR (never the device's /etc/config).
#include "uci.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A wireless-like package of 107 options in 9 sections.
std::string package_text()
{
    std::string t;
    int options = 0;
    for (int s = 0; s < 9; ++s) {
        t += s < 2 ? "\nconfig wifi-device 'radio" + std::to_string(s) + "'\n"
                   : "\nconfig wifi-iface\n";
        for (int o = 0; o < 12 && options < 107; ++o, ++options)
            t += "\toption opt" + std::to_string(o) + " 'value number " + std::to_string(options) +
                 "'\n";
    }
    t += "\tlist maclist '00:11:22:33:44:55'\n";
    return t;
}

// The device's largest package: 107 options in one section, many with long
// names. Taken from the simulated board's skeleton next to this source.
std::string device_package_text()
{
    std::filesystem::path src = std::filesystem::path(__FILE__).parent_path().parent_path() /
                                "sim/rootfs/etc/config/qvcloudserver";
    std::ifstream in(src);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Store {
    std::string dir, conf, save;
    Store()
    {
        const char *base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/ucibench.XXXXXX";
        dir = ::mkdtemp(tmpl.data()) ? tmpl : "";
        conf = dir + "/config";
        save = dir + "/save";
        std::filesystem::create_directories(conf);
        std::filesystem::create_directories(save);
        std::ofstream(conf + "/wireless") << package_text();
        std::ofstream(conf + "/qvcloudserver") << device_package_text();
    }
    ~Store() { std::filesystem::remove_all(dir); }
    uci_context *context() const
    {
        uci_context *ctx = uci_alloc_context();
        uci_set_confdir(ctx, conf.c_str());
        uci_set_savedir(ctx, save.c_str());
        return ctx;
    }
};

// Baselines of the same run: the bytes of the package read whole, and a file
// of the package's size written and renamed into place as a commit does.
void BM_ReadFileBaseline(benchmark::State &state)
{
    Store store;
    for (auto _ : state) {
        std::ifstream in(store.conf + "/wireless");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ReadFileBaseline);

void BM_WriteRenameBaseline(benchmark::State &state)
{
    Store store;
    std::string text = package_text();
    std::string tmp = store.conf + "/.wireless.new";
    for (auto _ : state) {
        std::ofstream(tmp) << text;
        std::filesystem::rename(tmp, store.conf + "/wireless");
    }
}
BENCHMARK(BM_WriteRenameBaseline)->Unit(benchmark::kMicrosecond);

void BM_LoadAndLookup(benchmark::State &state)
{
    Store store;
    for (auto _ : state) {
        uci_context *ctx = store.context();
        char path[] = "wireless.@wifi-iface[3].opt7";
        uci_ptr ptr;
        if (uci_lookup_ptr(ctx, &ptr, path, true) != UCI_OK || !ptr.o)
            state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(uci_option_string(ptr.o));
        uci_free_context(ctx);
    }
}
BENCHMARK(BM_LoadAndLookup);

void BM_LoadAndLookupDevicePackage(benchmark::State &state)
{
    Store store;
    for (auto _ : state) {
        uci_context *ctx = store.context();
        // The last option with a value: an empty one is no option once read.
        char path[] = "qvcloudserver.device.IpSpeedLimitListAll";
        uci_ptr ptr;
        if (uci_lookup_ptr(ctx, &ptr, path, true) != UCI_OK || !ptr.o)
            state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(uci_option_string(ptr.o));
        uci_free_context(ctx);
    }
}
BENCHMARK(BM_LoadAndLookupDevicePackage);

void BM_SetSaveCommit(benchmark::State &state)
{
    Store store;
    long n = 0;
    for (auto _ : state) {
        uci_context *ctx = store.context();
        std::string assign = "wireless.radio0.opt3=" + std::to_string(++n);
        uci_ptr ptr;
        if (uci_lookup_ptr(ctx, &ptr, assign.data(), true) != UCI_OK ||
            uci_set(ctx, &ptr) != UCI_OK || uci_save(ctx, ptr.p) != UCI_OK ||
            uci_commit(ctx, &ptr.p, false) != UCI_OK)
            state.SkipWithError("commit failed");
        uci_free_context(ctx);
    }
}
BENCHMARK(BM_SetSaveCommit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
