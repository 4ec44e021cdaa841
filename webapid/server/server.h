// The event loop: listening socket, connection list, idle and capacity limits.
#pragma once

#include <string>
#include <vector>

#include "connection.h"
#include "login_table.h"

namespace webapid {

class Server {
public:
    static constexpr int kMaxEvents = 20;
    static constexpr int kWaitMs = 1000;
    static constexpr size_t kMaxConnections = 256;
    // Connections the kernel may hold for accept. A connection it has no room
    // for is dropped and its client tries again only a second later, so the
    // queue takes as many as the daemon itself holds: a burst of clients is
    // served in turn, not stalled.
    static constexpr int kBacklog = static_cast<int>(kMaxConnections);
    static constexpr time_t kIdleSeconds = 10;
    static constexpr int kAcceptBatch = 16;
    // Connections at once that count as a burst: once all but a few of them
    // are gone, the memory they took is given back to the system.
    static constexpr size_t kBurst = 32;

    Server();
    ~Server();

    // Creates the listening socket on all addresses; false with a message in err.
    bool listen_on(int port, std::string &err);
    // Creates the event set and registers the listening socket; false with a
    // message in err when the set cannot be created.
    bool open_event_set(std::string &err);
    int listen_fd() const { return listen_fd_; }
    int event_fd() const { return epoll_fd_; }
    // Runs the loop until the event set fails (logged); then returns.
    void run();

private:
    bool turn();
    void accept_one();
    void serve(int fd);
    void step(Connection *c, bool is_new);
    void insert(Connection *c);
    void close_connection(Connection *c);
    Connection *find(int fd) const;
    void close_idle(time_t now);
    bool make_room();

    int listen_fd_ = -1;
    int epoll_fd_ = -1;
    LoginTable logins_;
    Connection *sentinel_;             // list head: newest first, oldest last
    std::vector<Connection *> by_fd_;  // lookup by descriptor
    size_t count_ = 0;
    size_t peak_ = 0;  // most connections at once since memory was last given back
    time_t last_idle_check_ = 0;
    bool give_back_ = false;  // a large reply was freed, or a burst has gone, this turn
    // A connection ended since memory was last given back. The heap a request
    // leaves behind (a commit's parse and write of a package, a login's hash)
    // is given back within a second, under load as well as at rest.
    bool served_ = false;
    time_t last_give_back_ = 0;
};

}  // namespace webapid
