#include "action_record.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "action_plan.h"
#include "number.h"
#include "replace_file.h"
#include "stream.h"

namespace sysctld {
namespace {

// A record is at most the type, a line end and 255 bytes of text; anything
// longer is not one.
constexpr std::size_t kRecordMax = 16 + COMLIB_MSG_TEXT_SIZE;

std::optional<std::string> read_record(const std::string &path)
{
    base::UniqueFile f = base::open_file(path.c_str(), "r");
    if (!f) return std::nullopt;
    std::string content(kRecordMax + 1, '\0');
    content.resize(std::fread(content.data(), 1, content.size(), f.get()));
    if (std::ferror(f.get()) || content.size() > kRecordMax) return std::nullopt;
    return content;
}

}  // namespace

// The record is the type in decimal and a line end, then the text as sent
// (up to its first NUL, so at most 255 bytes; any byte but NUL may be in it).
int record_action(const std::string &path, const comlibMsg_t &msg)
{
    std::string content = std::to_string(msg.type) + "\n";
    content.append(msg.text, strnlen(msg.text, sizeof msg.text));
    return base::replace_file(path, content, 0600);
}

std::optional<comlibMsg_t> recorded_action(const std::string &path)
{
    const std::optional<std::string> record = read_record(path);
    if (!record) return std::nullopt;
    const std::string &content = *record;
    const std::size_t end = content.find('\n');
    if (end == std::string::npos) return std::nullopt;
    const auto type = base::parse_number<int32_t>(std::string_view(content).substr(0, end));
    const std::string text = content.substr(end + 1);
    if (!type || !is_system_action(*type) || text.size() >= COMLIB_MSG_TEXT_SIZE ||
        text.find('\0') != std::string::npos)
        return std::nullopt;
    comlibMsg_t msg;
    std::memset(&msg, 0, sizeof msg);
    msg.type = *type;
    std::memcpy(msg.text, text.data(), text.size());
    return msg;
}

void clear_action(const std::string &path)
{
    unlink(path.c_str());
}

}  // namespace sysctld
