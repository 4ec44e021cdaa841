// Small helpers of the tests that run inside a simulated board.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nexcommon_test {

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string &path, const std::string &content)
{
    std::ofstream(path) << content;
}

inline std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);)
        out.push_back(line);
    return out;
}

// True when text has the shape: '9' stands for any digit, all else is literal.
inline bool has_shape(const std::string &text, const std::string &shape)
{
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (shape[i] == '9' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i]) return false;
    }
    return true;
}

}  // namespace nexcommon_test
