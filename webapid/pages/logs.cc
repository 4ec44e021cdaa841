// The log page: the recent lines of this daemon's log and of the system log,
// newest first, with secrets masked as the log files mask them.
#include <stdio.h>

#include <string>
#include <vector>

#include "handlers.h"
#include "log.h"
#include "log_view.h"
#include "stream.h"

namespace webapid {
namespace {

// What one log shows at most: the lines and the bytes they come from.
constexpr size_t kLogLines = 200;
constexpr size_t kLogBytes = 64 * 1024;

// The system log as the board's "logread" prints it; only the last kLogBytes
// are kept while it is read.
std::string system_log(bool &cut)
{
    cut = false;
    std::string text;
    base::UniquePipe pipe = base::open_pipe("logread");
    if (!pipe) return text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe.get())) > 0) {
        text.append(chunk, n);
        if (text.size() > 2 * kLogBytes) {
            text.erase(0, text.size() - kLogBytes);
            cut = true;
        }
    }
    if (text.size() > kLogBytes) {
        text.erase(0, text.size() - kLogBytes);
        cut = true;
    }
    return text;
}

void reply_lines(json_object *reply, const char *key, const std::string &text, bool cut)
{
    json_object *list = json_object_new_array();
    for (const std::string &line : newest_lines(text, kLogLines, cut))
        json_object_array_add(
            list, json_object_new_string_len(line.data(), static_cast<int>(line.size())));
    reply_add(reply, key, list);
}

}  // namespace

int syslog_list(Request &req, json_object *reply)
{
    if (req.function() != 0) return kResultBadParam;
    bool cut = false;
    const std::string own = log_recent(kLogBytes, cut);
    reply_lines(reply, "mgmtlog", own, cut);
    const std::string system = system_log(cut);
    reply_lines(reply, "syslog", system, cut);
    return kResultOk;
}

}  // namespace webapid
