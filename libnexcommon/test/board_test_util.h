// Small helpers of the tests that run inside a simulated board.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nexcommon_test {

inline std::string readFile(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string &path, const std::string &content) {
    std::ofstream(path) << content;
}

inline std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

}  // namespace nexcommon_test
