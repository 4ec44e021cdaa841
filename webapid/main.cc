// webapid: the router's web management daemon (JSON over HTTP on port 81).
// Two or more arguments keep it in the foreground with diagnostics on standard
// output; otherwise it detaches and logs to /tmp/webmgmt.log.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>

#include "log.h"
#include "server.h"

namespace {

constexpr int kPort = 81;

void run_in_foreground()
{
    signal(SIGCHLD, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    setvbuf(stdout, nullptr, _IOLBF, 0);  // diagnostics appear as they happen
    webapid::log_to_stdout();
}

// The C++ runtime library is bound lazily: its array and no-throw forms of
// operator new and delete reach the plain ones through its own PLT. A first
// such call made in the detached daemon would map the dynamic linker's code
// and the symbol tables of every library into the daemon's resident memory for
// good; calling each form once here, before the fork, makes those bindings in
// memory the daemon inherits.
void bind_runtime_allocator()
{
    ::operator delete[](::operator new[](1));
    ::operator delete[](::operator new[](1, std::nothrow), std::nothrow);
    ::operator delete(::operator new(1, std::nothrow), std::nothrow);
}

// Double fork; keeps only the server's descriptors and points 0-2 at /dev/null.
void become_daemon(int keep_fd, int keep_fd2)
{
    pid_t pid = fork();
    if (pid < 0) exit(-1);
    if (pid > 0) exit(0);
    if (setsid() < 0) exit(-1);
    pid = fork();
    if (pid < 0) exit(-1);
    if (pid > 0) exit(0);
    if (chdir("/") < 0) exit(-1);
    for (int fd = 0; fd < 256; ++fd)
        if (fd != keep_fd && fd != keep_fd2) close(fd);
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        if (dup(null_fd) < 0 || dup(null_fd) < 0) exit(-1);
    }
    // Files the daemon and the commands it runs create are never writable by
    // other users; files it makes itself get their modes where they are made.
    umask(022);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char **argv)
{
    (void)argv;
    webapid::Server server;
    // The port is claimed before detaching, so a daemon that cannot serve says
    // so on the terminal and in its exit status instead of vanishing.
    std::string err;
    if (!server.listen_on(kPort, err)) {
        fprintf(stderr, "webapid: cannot listen on port %d: %s\n", kPort, err.c_str());
        return 1;
    }
    if (!server.open_event_set(err)) {
        fprintf(stderr, "webapid: cannot create the event set: %s\n", err.c_str());
        return 1;
    }
    if (argc >= 3)
        run_in_foreground();
    else {
        bind_runtime_allocator();
        become_daemon(server.listen_fd(), server.event_fd());
    }
    server.run();
    return 1;  // the event set failed (logged)
}
