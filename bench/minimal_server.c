/* The least any one-request-per-connection server can do, as the benchmark's
 * ceiling: accept, one read, one reply of a fixed body, close. No parsing, no
 * log, no allocation. Whatever separates it from nginx in the same run is the
 * most that work in user space can win; what it shares with nginx (the
 * kernel's connection set-up, transfer and close, and the load generator's own
 * share of the CPU) no server can avoid.
 *
 *   bench_minimal_server ADDRESS PORT BODY_BYTES
 *
 * Runs in the foreground until killed. The reply says "Connection: close", so
 * no generator tries to reuse the connection. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

static char reply[8192];
static size_t reply_len;

/* Answers and closes; returns 0 when the request has not arrived yet. The whole
 * reply leaves in one segment with the end of the stream: the web daemon's
 * sending pattern. */
static int answer(int fd)
{
    char request[4096];
    ssize_t n = read(fd, request, sizeof request);
    if (n < 0 && errno == EAGAIN) return 0;
    if (n > 0) {
        send(fd, reply, reply_len, MSG_NOSIGNAL | MSG_MORE);
        shutdown(fd, SHUT_WR);
    }
    close(fd);
    return 1;
}

static int listen_on(const char *address, int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    struct sockaddr_in addr = {0};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((unsigned short)port);
    if (fd < 0 || inet_pton(AF_INET, address, &addr.sin_addr) != 1) return -1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, (struct sockaddr *)&addr, sizeof addr) < 0 || listen(fd, 1024) < 0) return -1;
    return fd;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: bench_minimal_server ADDRESS PORT BODY_BYTES\n");
        return 2;
    }
    int body = atoi(argv[3]);
    if (body < 0 || body > 4096) return 2;
    int head = snprintf(reply, sizeof reply,
                        "HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
                        "Content-Length: %d\r\nConnection: close\r\n\r\n",
                        body);
    memset(reply + head, 'x', (size_t)body);
    reply_len = (size_t)head + (size_t)body;

    int listener = listen_on(argv[1], atoi(argv[2]));
    int events = epoll_create1(EPOLL_CLOEXEC);
    struct epoll_event ev = {.events = EPOLLIN, .data.fd = listener};
    if (listener < 0 || events < 0 || epoll_ctl(events, EPOLL_CTL_ADD, listener, &ev) < 0) {
        perror("bench_minimal_server");
        return 1;
    }
    for (;;) {
        struct epoll_event ready[64];
        int n = epoll_wait(events, ready, 64, -1);
        for (int i = 0; i < n; ++i) {
            int fd = ready[i].data.fd;
            if (fd != listener) {
                answer(fd); /* the close takes it out of the set */
                continue;
            }
            int conn;
            while ((conn = accept4(listener, NULL, NULL, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                /* The request usually comes with the connection; wait only if not. */
                if (!answer(conn)) {
                    struct epoll_event wait_for = {.events = EPOLLIN, .data.fd = conn};
                    epoll_ctl(events, EPOLL_CTL_ADD, conn, &wait_for);
                }
            }
        }
    }
}
