#include "clock.h"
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

#include "action_outbox.h"
#include "discarded_output.h"
#include "eviction.h"
#include "log.h"

namespace webapid {
namespace {

// Keeps a long-lived descriptor off 0-2, which a daemon points at /dev/null.
int above_stdio(int fd)
{
    if (fd < 0 || fd > 2) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

// The allocator keeps freed memory for reuse; after a large reply most of it
// (the reply's object tree, its text) would stay resident until the next one,
// and so would the buffers of a burst of connections. musl's allocator unmaps
// freed memory by itself.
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
    int fd = above_stdio(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd < 0) {
        err = strerror(errno);
        return false;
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

bool Server::open_event_set(std::string &err)
{
    epoll_fd_ = above_stdio(epoll_create1(EPOLL_CLOEXEC));
    if (epoll_fd_ < 0) {
        err = strerror(errno);
        return false;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listen_fd_;
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listen_fd_, &ev) < 0) perror("add error\r\n");
    return true;
}

void Server::run()
{
    while (turn()) {
    }
}

bool Server::turn()
{
    logins_.sweep(time(nullptr));
    epoll_event events[kMaxEvents];
    // While system actions wait for room on the queue the loop wakes often
    // enough to send them.
    const int wait_ms = action_outbox().waiting() ? ActionOutbox::kRetryMs : kWaitMs;
    int n = epoll_wait(epoll_fd_, events, kMaxEvents, wait_ms);
    if (n < 0 && errno != EINTR) {
        // Only a broken event set fails this way, and it stays broken: waiting
        // again would return at once, forever.
        log_error("run", __LINE__, "epoll_wait failed: %s\n", strerror(errno));
        log_flush();
        return false;
    }
    for (int i = 0; i < n; ++i) {
        int fd = events[i].data.fd;
        if (!base::stdout_discarded()) printf("\r\nid=%d--%d\r\n", fd, listen_fd_);
        if (fd == listen_fd_)
            accept_one();
        else
            serve(fd);
    }
    action_outbox().flush();
    const time_t now = base::monotonic_seconds();
    close_idle(now);
    log_flush();
    if (peak_ >= kBurst && count_ <= kBurst / 8) {
        give_back_ = true;
        peak_ = count_;
    }
    if (served_ && now != last_give_back_) give_back_ = true;
    if (give_back_) {
        give_back_ = false;
        served_ = false;
        last_give_back_ = now;
        give_back_memory();
    }
    return true;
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

// At the cap a connection still waiting for its request gives way (see
// pick_eviction); a connection whose reply is being written is never cut.
bool Server::make_room()
{
    if (count_ < kMaxConnections) return true;
    std::vector<Connection *> waiting;
    std::vector<std::string_view> peers;
    for (Connection *c = sentinel_->prev; c != sentinel_; c = c->prev) {
        if (c->state != Connection::kReading) continue;
        waiting.push_back(c);
        peers.push_back(c->peer_address);
    }
    if (waiting.empty()) return false;
    close_connection(waiting[pick_eviction(peers)]);
    return true;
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

// A request that does not arrive, or a reply the client does not take, within
// kIdleSeconds of the last progress ends its connection.
void Server::close_idle(time_t now)
{
    if (now == last_idle_check_) return;  // once a second is enough
    last_idle_check_ = now;
    for (Connection *c = sentinel_->next; c != sentinel_;) {
        Connection *next = c->next;
        if (now - c->last_activity >= kIdleSeconds) close_connection(c);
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
    served_ = true;
    if (c->body_len >= kLargeReply) give_back_ = true;
    delete c;  // logs and closes the socket
}

}  // namespace webapid
