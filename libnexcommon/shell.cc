// Shell commands and processes: running formatted commands, reading their
// output, finding and signalling processes by name, existence tests.
#include "nexcommon.h"
#include "resources.h"
#include "command.h"
#include "number.h"
#include "shell_word.h"

#include <cctype>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include "c_boundary.h"

namespace nexcommon {
namespace {

// Runs shell commands and finds processes for the C interface in nexcommon.h. format_command
// formats each command into a 512-byte buffer and may echo it. The command is then either run to
// completion by run_command or read back through a pipe by doShellComlib in chunks of up to 255
// characters. Process lookups scan /proc, reading each numeric entry's stat line for its short
// name, and the signal and existence checks build on getProcPidComlib. Each exported function
// passes its body to base::c_boundary together with its fallback result.
constexpr const char *kEchoMarker = "/tmp/cmdprintout";
constexpr int kChunkSize = 256;  // one output line, or 255 characters of it
constexpr int kStatLineSize = 1024;
constexpr std::size_t kCommNameMax = 32;
constexpr int kPidScans = 5;
constexpr useconds_t kScanPauseUs = 5000;

// Short command name of process pid from /proc/<pid>/stat: the text between
// the first "(" and the LAST ")" (names may hold ") "), at most 32 characters.
bool read_proc_name(int pid, int *parsed_pid, char (&name)[kCommNameMax + 1])
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    char line[kStatLineSize] = {};
    {
        UniqueFile f = open_file(path, "r");
        if (!f || !fgets(line, sizeof line, f.get())) return false;
    }
    // The last ")" is used because the name itself may contain ")"; for example "123 (my) app) S
    // ..." yields the name "my) app".
    char *close = strrchr(line, ')');
    if (!close || close[1] != ' ') return false;
    *close = '\0';
    char *open = strchr(line, '(');
    // An "(" at the very start would leave no pid text before it.
    if (!open || open == line) return false;
    char *end = nullptr;
    // The pid is read from the start of the line and must be followed by a space, or the line is
    // rejected.
    long value = strtol(line, &end, 10);
    if (end == line || *end != ' ') return false;
    *parsed_pid = static_cast<int>(value);
    memset(name, 0, sizeof name);
    // The 33-byte buffer keeps at most 32 characters of the name plus its terminator.
    copy_cut(name, sizeof name, open + 1);
    return true;
}

int scan_proc_once(const char *wanted)
{
    base::UniqueDir dir = base::open_dir("/proc");
    if (!dir) return 0;
    while (dirent *entry = readdir(dir.get())) {
        // Process directories are named by their pid alone.
        std::optional<int> number = base::parse_number<int>(entry->d_name);
        if (!number) continue;
        const int pid = *number;
        char path[64];
        struct stat st;
        snprintf(path, sizeof path, "/proc/%d", pid);
        // A process can exit between readdir and this point, so entries that vanished are skipped.
        if (stat(path, &st) != 0) continue;
        int parsed_pid = 0;
        char name[kCommNameMax + 1];
        if (!read_proc_name(pid, &parsed_pid, name)) continue;
        // The first match in readdir order wins, and the answer is the pid read from the stat
        // line.
        if (strcasecmp(name, wanted) == 0) return parsed_pid;
    }
    return 0;
}

}  // namespace

int format_command(char (&cmd)[kCmdSize], const char *format, va_list ap)
{
    memset(cmd, 0, sizeof cmd);
    // vsnprintf returns the untruncated length: a 600-character command runs cut to 511
    // characters, but 600 is returned.
    int len = vsnprintf(cmd, sizeof cmd, format, ap);
    struct stat st;
    if (stat(kEchoMarker, &st) == 0) {
        puts(cmd);
        fflush(stdout);  // the echo must come before the command's own output
    }
    return len;
}

void run_command(const char *cmd)
{
    fflush(nullptr);  // keep our buffered output ahead of the child's
    int status = base::run_command(cmd);
    (void)status;  // callers check the command's effect, not its status
}

}  // namespace nexcommon

using namespace nexcommon;

extern "C" {

int doSystemCmdComlib(const char *format, ...)
{
    // A null format runs nothing and returns 0.
    if (!format) return 0;
    char cmd[kCmdSize];
    va_list ap;
    va_start(ap, format);
    int len = format_command(cmd, format, ap);
    va_end(ap);
    return base::c_boundary<int>(0, [&] {
        run_command(cmd);
        return len;
    });
}

int doShellComlib(const char *cmd, char *out, int outsize)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!cmd || !out) return -1;
        UniquePipe pipe = open_pipe(cmd);
        if (!pipe) return -1;
        int total = 0;
        char chunk[kChunkSize];
        for (;;) {
            memset(chunk, 0, sizeof chunk);
            if (!fgets(chunk, sizeof chunk, pipe.get())) break;
            int len = static_cast<int>(strlen(chunk));
            // A chunk that does not fit is dropped whole, with all that follows.
            if (total + len >= outsize) break;
            memcpy(out + total, chunk, static_cast<std::size_t>(len));
            total += len;
        }
        // The pipe is released before the terminator is written and the count returned.
        pipe.reset();
        if (outsize >= 1) out[total] = '\0';
        return total;
    });
}

int doSysCmdOutbufComlib(char *out, int outsize, const char *format, ...)
{
    // A null format answers -1, the same as a pipe that cannot be opened.
    if (!format) return -1;
    char cmd[kCmdSize];
    va_list ap;
    va_start(ap, format);
    // The formatted length is not used; a cut command runs as it was cut.
    format_command(cmd, format, ap);
    va_end(ap);
    return doShellComlib(cmd, out, outsize);
}

int logCmdComlib(const char *cmd)
{
    return base::c_boundary<int>(0, [&]() -> int {
        UniqueFile log = open_file("/tmp/cmd.log", "a+");
        if (!log) return 0;
        time_t now = time(nullptr);
        char when[64];
        // ctime's text ends in a newline, so the command goes on its own line after five spaces.
        // The fallback adds "\n" to keep that layout.
        if (!ctime_r(&now, when))
            snprintf(when, sizeof when, "%lld\n", static_cast<long long>(now));
        fprintf(log.get(), "\n%s     %s\n", when, cmd ? cmd : "");
        return 1;
    });
}

int daemonInitComlib(void)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        pid_t pid = fork();
        if (pid < 0) return -1;
        // Only the child continues past this point; the parent leaves through exit, which flushes
        // its stdio buffers.
        if (pid > 0) exit(0);
        setsid();
        if (chdir("/") != 0) {
            // "/" always exists; nothing sensible to do otherwise
        }
        // With umask 0, files the daemon creates later get exactly the modes it asks for.
        umask(0);
        return 0;
    });
}

int getProcPidComlib(const char *name)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!name) return 0;
        // Five scans with a 5 ms pause after each give about 25 ms in total when nothing is found.
        for (int scan = 0; scan < kPidScans; ++scan) {
            int pid = scan_proc_once(name);
            if (pid >= 1) return pid;
            usleep(kScanPauseUs);
        }
        return 0;
    });
}

int sendSignalComlib(const char *name, int sig)
{
    return base::c_boundary<int>(0, [&]() -> int {
        int pid = getProcPidComlib(name);
        if (pid < 1) return 0;
        // The result of kill is ignored, so 1 means the process was found, not that the signal
        // arrived.
        kill(pid, sig);
        return 1;
    });
}

int checkAppExistComlib(const char *name)
{
    return base::c_boundary<int>(0, [&]() -> int { return getProcPidComlib(name) >= 1 ? 1 : 0; });
}

int checkFileExistComlib(const char *path)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!path) return 0;
        struct stat st;
        return stat(path, &st) == 0 ? 1 : 0;
    });
}

int checkModuleExistComlib(const char *module)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!module) return 0;
        UniqueFile f = open_file("/proc/modules", "r");
        if (!f) return 0;
        char line[512];
        while (read_line_cut(f.get(), line, sizeof line)) {
            char word[512] = {};
            // The first word of a /proc/modules line is the module name.
            if (sscanf(line, "%511s", word) != 1) continue;
            // Comparing whole words means a prefix such as "nf" does not match "nf_conntrack".
            if (strncmp(word, module, 512) == 0) return 1;
        }
        return 0;
    });
}

int writeProPidComlib(const char *name)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!name) return -1;
        char path[128];
        int len = snprintf(path, sizeof path, "/var/run/%s.pid", name);
        // "/var/run/" and ".pid" take 13 characters, so a name longer than 114 characters leaves
        // no room for the terminator and is refused.
        if (len < 0 || len >= static_cast<int>(sizeof path)) return -1;
        // Mode "w+" truncates a file left over from earlier, so only the current pid remains.
        UniqueFile f = open_file(path, "w+");
        if (!f) return -1;
        fprintf(f.get(), "%d", static_cast<int>(getpid()));
        return 0;
    });
}

int shellQuoteComlib(const char *value, char *out, int size)
{
    return base::c_boundary<int>(0, [&]() -> int {
        // When size is below 1 the function returns 0 without touching out.
        if (!value || !out || size < 1) return 0;
        return base::shell_word_into(value, out, static_cast<std::size_t>(size)) ? 1 : 0;
    });
}

}  // extern "C"
