#include "server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "log.h"

namespace webapid {
namespace {

time_t monotonic_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec;
}

// The allocator keeps freed memory for reuse: after a burst of connections
// their buffers would stay resident until the next burst. musl's allocator
// returns freed memory by itself.
void give_back_memory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void epoll_set(int epfd, int op, int fd, uint32_t events)
{
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    epoll_ctl(epfd, op, fd, &ev);
}

}  // namespace

Server::Server() : sentinel_(new Connection(-1)) {}

Server::~Server()
{
    while (sentinel_->next != sentinel_)
        close_connection(sentinel_->next);
    delete sentinel_;
    if (epoll_fd_ >= 0) close(epoll_fd_);
    if (listen_fd_ >= 0) close(listen_fd_);
}

bool Server::listen_on(int port, std::string &err)
{
    // Non-blocking: the loop accepts until the queue is empty.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        err = strerror(errno);
        return false;
    }
    // Keep the socket off descriptors 0-2, which a daemon points at /dev/null.
    if (fd < 3) {
        int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
        fd = moved;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 ||
        listen(fd, kBacklog) < 0) {
        err = strerror(errno);
        close(fd);
        return false;
    }
    listen_fd_ = fd;
    return true;
}

void Server::run()
{
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listen_fd_;
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listen_fd_, &ev) < 0) perror("add error\r\n");
    for (;;)
        turn();
}

void Server::turn()
{
    logins_.sweep(time(nullptr));
    epoll_event events[kMaxEvents];
    int n = epoll_wait(epoll_fd_, events, kMaxEvents, kWaitMs);
    for (int i = 0; i < n; ++i) {
        int fd = events[i].data.fd;
        printf("\r\nid=%d--%d\r\n", fd, listen_fd_);
        if (fd == listen_fd_)
            accept_one();
        else
            serve(fd);
    }
    close_idle(monotonic_seconds());
    log_flush();
    if (peak_ >= kBurst && count_ <= kBurst / 8) {
        give_back_memory();
        peak_ = count_;
    }
}

void Server::accept_one()
{
    // Several per event: under load the backlog fills faster than one per turn.
    for (int i = 0; i < kAcceptBatch; ++i) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd = accept4(listen_fd_, reinterpret_cast<sockaddr *>(&peer), &len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!make_room()) {
            close(fd);
            continue;
        }
        Connection *c = new (std::nothrow) Connection(fd);
        if (!c || !c->reply) {
            delete c;  // closes fd
            continue;
        }
        char text[INET_ADDRSTRLEN] = "";
        if (peer.sin_family == AF_INET) inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        c->peer_address = text;
        c->peer_loopback = peer.sin_family == AF_INET && (ntohl(peer.sin_addr.s_addr) >> 24) == 127;
        insert(c);
        // The request has usually arrived with the connection: read it now and
        // involve epoll only when the connection has to wait.
        step(c, true);
    }
}

// At the cap the oldest connection still waiting for its request gives way, so
// clients that connect and send nothing cannot lock others out.
bool Server::make_room()
{
    if (count_ < kMaxConnections) return true;
    for (Connection *c = sentinel_->prev; c != sentinel_; c = c->prev) {
        if (c->state == Connection::kReading) {
            close_connection(c);
            return true;
        }
    }
    return false;
}

void Server::serve(int fd)
{
    Connection *c = find(fd);
    if (!c) {
        epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
        return;
    }
    step(c, false);
}

// Runs the connection's read or write step and keeps its epoll registration in
// line with its new state; a finished or failed connection is closed.
void Server::step(Connection *c, bool is_new)
{
    Connection::State before = c->state;
    if (c->state == Connection::kReading)
        connection_read(*c, logins_);
    else if (c->state == Connection::kWriting)
        connection_write(*c);
    if (c->state == Connection::kReading || c->state == Connection::kWriting) {
        uint32_t events = c->state == Connection::kReading ? EPOLLIN : EPOLLOUT;
        if (is_new)
            epoll_set(epoll_fd_, EPOLL_CTL_ADD, c->fd, events);
        else if (c->state != before)
            epoll_set(epoll_fd_, EPOLL_CTL_MOD, c->fd, events);
        return;
    }
    close_connection(c);
}

void Server::close_idle(time_t now)
{
    if (now == last_idle_check_) return;  // once a second is enough
    last_idle_check_ = now;
    for (Connection *c = sentinel_->next; c != sentinel_;) {
        Connection *next = c->next;
        if (c->state == Connection::kReading && now - c->last_activity >= kIdleSeconds)
            close_connection(c);
        c = next;
    }
}

void Server::insert(Connection *c)
{
    c->next = sentinel_->next;
    c->prev = sentinel_;
    sentinel_->next->prev = c;
    sentinel_->next = c;
    if (static_cast<size_t>(c->fd) >= by_fd_.size()) by_fd_.resize(c->fd + 1, nullptr);
    by_fd_[c->fd] = c;
    ++count_;
    peak_ = std::max(peak_, count_);
}

Connection *Server::find(int fd) const
{
    if (fd < 0 || static_cast<size_t>(fd) >= by_fd_.size()) return nullptr;
    return by_fd_[fd];
}

// Closing the socket also takes it out of the epoll set (no other descriptor
// refers to it: every descriptor is close-on-exec).
void Server::close_connection(Connection *c)
{
    c->prev->next = c->next;
    c->next->prev = c->prev;
    if (find(c->fd) == c) by_fd_[c->fd] = nullptr;
    --count_;
    delete c;  // logs and closes the socket
}

}  // namespace webapid
