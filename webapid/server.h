// The event loop: listening socket, connection list, idle and capacity limits.
#pragma once

#include <string>
#include <vector>

#include "connection.h"
#include "login_table.h"

namespace webapid {

class Server {
public:
    static constexpr int kBacklog = 20;
    static constexpr int kMaxEvents = 20;
    static constexpr int kWaitMs = 1000;
    static constexpr size_t kMaxConnections = 256;
    static constexpr time_t kIdleSeconds = 10;
    static constexpr int kAcceptBatch = 16;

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
    time_t last_idle_check_ = 0;
    bool give_back_ = false;  // a large reply was freed this turn
};

}  // namespace webapid
