// The web daemon's request reader on a real socket: the bytes of one
// connection arrive in chunks of varying sizes, each followed by one read step
// (as when epoll reports the socket readable), then the peer hangs up. A
// complete request is dispatched to a handler that echoes its parameters, and
// the reply must be a whole HTTP response.
//
// Input: the first byte chooses the chunk sizes and the peer; the rest is
// what the client sends.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "connection.h"
#include "dispatch.h"
#include "log.h"

namespace {

using webapid::Connection;
using webapid::HandlerRow;
using webapid::LoginTable;
using webapid::Request;

int echo(Request &req, json_object *reply)
{
    for (const auto &[name, value] : req.params)
        webapid::reply_str(reply, name.c_str(), value.c_str());
    return webapid::kResultOk;
}

// "login" is answered without a login, "echo" only for a logged-in client.
const HandlerRow kTable[] = {
    {"login", echo, webapid::Access::kOpen}, {"echo", echo, webapid::Access::kLogin}, {}};

// The router's own names, as the host-name check asks for them.
const webapid::OwnNames &own_names()
{
    static const webapid::OwnNames names{"router", "lan"};
    return names;
}

// Chunk sizes from a small generator seeded by the plan byte: mostly short
// chunks, or long ones that cross the reader's 4096-byte steps.
struct ChunkPlan {
    uint32_t state;
    uint32_t limit;
    explicit ChunkPlan(uint8_t seed) : state(seed * 2654435761u + 1), limit(seed & 1 ? 16 : 6000) {}
    size_t next()
    {
        state = state * 1103515245u + 12345u;
        return 1 + (state >> 8) % limit;
    }
};

void send_all(int fd, const uint8_t *p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0) std::abort();  // the socket buffer holds a whole input
        p += w;
        n -= static_cast<size_t>(w);
    }
}

std::string receive_all(int fd)
{
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    return out;
}

// A whole response: the status line, a header block and as many body bytes as
// Content-Length announces.
void check_response(const std::string &r)
{
    if (r.rfind("HTTP/1.0 200 OK\r\n", 0) != 0) std::abort();
    size_t end = r.find("\r\n\r\n");
    size_t cl = r.find("Content-Length: ");
    if (end == std::string::npos || cl == std::string::npos || cl > end) std::abort();
    if (std::strtoul(r.c_str() + cl + 16, nullptr, 10) != r.size() - end - 4) std::abort();
}

}  // namespace

// The daemon's dispatch entry, over the table above.
int webapid::cgi_protocol_handler(LoginTable &logins, Request &req, json_object *reply)
{
    return dispatch(kTable, logins, req, reply, own_names);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    webapid::log_to_stdout();  // diagnostics never go to a file
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    ChunkPlan plan(data[0]);
    ++data;
    --size;

    static LoginTable logins;
    logins.clear();
    logins.add("192.168.1.100");

    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) < 0) std::abort();
    int sndbuf = 1 << 20;
    for (int fd : sv)
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    fcntl(sv[0], F_SETFL, O_NONBLOCK);
    {
        Connection c(sv[0]);
        c.peer_loopback = plan.state & 2;
        c.peer_address = c.peer_loopback ? "127.0.0.1" : "192.168.1.100";
        for (size_t pos = 0; pos < size && c.state == Connection::kReading;) {
            size_t n = std::min(plan.next(), size - pos);
            send_all(sv[1], data + pos, n);
            pos += n;
            webapid::connection_read(c, logins);
        }
        if (c.state == Connection::kReading) {
            shutdown(sv[1], SHUT_WR);
            webapid::connection_read(c, logins);
            if (c.state == Connection::kReading) std::abort();  // a hang-up always ends it
        }
        // The reply fits the socket buffer: nothing is left to write.
        if (c.state == Connection::kWriting) std::abort();
        if (c.state == Connection::kDone) {
            shutdown(sv[0], SHUT_WR);
            check_response(receive_all(sv[1]));
        }
    }  // closes sv[0]
    close(sv[1]);
    return 0;
}
