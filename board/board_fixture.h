// Test fixture: partition images in a temporary directory, with BOARD_ROOT
// pointing at it while the fixture lives (the previous value comes back
// after). For tests only.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace board_testing {

class PartitionImages {
public:
    PartitionImages()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/board-XXXXXX";
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        root_ = templ;
        std::filesystem::create_directories(root_ / "proc");
        std::filesystem::create_directories(root_ / "dev");
        list_ = "dev:    size   erasesize  name\n";
        write_list();
        if (const char *prev = std::getenv("BOARD_ROOT")) previous_ = prev;
        setenv("BOARD_ROOT", root_.c_str(), 1);
    }
    ~PartitionImages()
    {
        if (previous_)
            setenv("BOARD_ROOT", previous_->c_str(), 1);
        else
            unsetenv("BOARD_ROOT");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    PartitionImages(const PartitionImages &) = delete;
    PartitionImages &operator=(const PartitionImages &) = delete;

    // Adds partition mtdN named `name`; its image is `size` bytes of a
    // position-dependent pattern (so unchanged bytes are recognisable).
    // With `subdir` the node is dev/mtd/N instead of dev/mtdN; erasesize 0
    // leaves the column out, as an unknown erase size.
    int add(const std::string &name, uint32_t size, uint32_t erasesize = 0x10000,
            bool subdir = false)
    {
        int n = count_++;
        char line[128];
        if (erasesize)
            std::snprintf(line, sizeof line, "mtd%d: %08x %08x \"%s\"\n", n, size, erasesize,
                          name.c_str());
        else
            std::snprintf(line, sizeof line, "mtd%d: %08x \"%s\"\n", n, size, name.c_str());
        list_ += line;
        write_list();
        nodes_.push_back(subdir ? root_ / "dev" / "mtd" / std::to_string(n)
                                : root_ / "dev" / ("mtd" + std::to_string(n)));
        std::filesystem::create_directories(nodes_.back().parent_path());
        write(n, pattern(size));
        return n;
    }

    static std::vector<uint8_t> pattern(uint32_t size)
    {
        std::vector<uint8_t> v(size);
        for (uint32_t i = 0; i < size; ++i)
            v[i] = static_cast<uint8_t>((i * 7 + (i >> 8) * 13 + 1) & 0xFF);
        return v;
    }

    std::vector<uint8_t> read(int n) const
    {
        std::ifstream in(nodes_.at(n), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(int n, const std::vector<uint8_t> &bytes) const
    {
        std::ofstream out(nodes_.at(n), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::string node(int n) const { return nodes_.at(n).string(); }
    const std::filesystem::path &root() const { return root_; }

private:
    void write_list() const { std::ofstream(root_ / "proc" / "mtd", std::ios::trunc) << list_; }

    std::filesystem::path root_;
    std::optional<std::string> previous_;  // BOARD_ROOT before, put back after
    std::string list_;
    std::vector<std::filesystem::path> nodes_;
    int count_ = 0;
};

}  // namespace board_testing
