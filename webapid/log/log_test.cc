/*
 * Drives the file log end to end in a fresh temporary directory. A stale file is gone by the first
 * written line, and lines carry the "[func :site][" head. The file moves to ".tmp" when a write
 * would pass 102400 bytes, and an over-long line is cut to the format buffer.
 */
#include "log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace webapid {
namespace {

std::string slurp(const std::string &path)
{
    log_flush();
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Log, StartsEmptyAndRotatesBeforePassing102400Bytes)
{
    std::string tmpl = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/logXXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    std::string path = tmpl + "/webmgmt.log";
    std::ofstream(path) << "left from an earlier start\n";
    log_to_file();
    log_set_path(path.c_str());

    log_line("con_check_read_finish", 214, "uri=%s,fd=%d\n\n", "/x?a=b", 7);
    std::string first = slurp(path);
    EXPECT_EQ(first.rfind("[con_check_read_finish :214][", 0), 0u) << first;
    EXPECT_NE(first.find("]uri=/x?a=b,fd=7\n\n"), std::string::npos);
    log_error("con_p_requst", 136, "used is to long,req->used = %d\n", 8193);
    EXPECT_NE(slurp(path).find("ERROR:[con_p_requst :136]["), std::string::npos);

    std::string line(1000, 'x');
    line += '\n';
    // Adds 1001-byte lines until one more would pass 102400, so the next write must rotate.
    while (slurp(path).size() + line.size() <= 102400)
        log_write(line.c_str());
    std::string before = slurp(path);
    log_write(line.c_str());
    EXPECT_EQ(slurp(path + ".tmp"), before);
    EXPECT_EQ(slurp(path), line);

    // A line longer than the format buffer is cut, not overflowed.
    log_line("f", 1, "%s", std::string(20000, 'y').c_str());
    // 16383 is kLogLineSize minus the NUL; the 1001-byte line that started the new file stays in
    // front.
    EXPECT_EQ(slurp(path).size(), line.size() + 16383);

    log_to_stdout();
    std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace webapid
