// A scratch directory under $TMPDIR for tests, removed afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Creates a new directory with mkdtemp in $TMPDIR, or in /tmp when that is unset or empty, and
// removes it recursively on destruction. Copying is deleted, so only one object ever removes it.
// sub creates nested directories, and the static write and read helpers write and read whole files
// as raw bytes.
class TestDir {
public:
    TestDir()
    {
        const char *base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/ucitest.XXXXXX";
        // mkdtemp fills in the XXXXXX of tmpl in place. On failure path_ stays empty, so the
        // destructor removes nothing.
        path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TestDir()
    {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TestDir(const TestDir &) = delete;
    TestDir &operator=(const TestDir &) = delete;

    const std::string &path() const { return path_; }
    std::string sub(const std::string &name) const
    {
        std::string p = path_ + "/" + name;
        std::filesystem::create_directories(p);
        return p;
    }
    static void write(const std::string &file, const std::string &text)
    {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string read(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string path_;
};
