// One accepted TCP connection: it carries exactly one request and its reply.
#pragma once

#include <json-c/json.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "login_table.h"
#include "request.h"

namespace webapid {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

// The raw request bytes, NUL-terminated after each read.
struct RequestBuffer {
    std::unique_ptr<char, FreeDeleter> data;
    int used = 0;
    int size = 0;
};

// Bytes a request may take; more is refused without a reply.
inline constexpr int kRequestLimit = 8192;
// Makes room for the next read: the number of bytes that may be read, or -1
// (request over the limit, or out of memory). The buffer starts at 4096 bytes and
// grows by 4096; the room offered never lets a request pass the limit unnoticed.
int con_p_requst(RequestBuffer &buf);

struct Connection {
    enum State : uint8_t { kReading = 0, kWriting = 1, kError = 2, kDone = 3 };

    explicit Connection(int fd);
    ~Connection();  // connection_free: releases everything and closes the socket
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    Connection *next = this;  // links of the server's connection list
    Connection *prev = this;
    State state = kReading;
    int fd = -1;
    bool peer_loopback = false;  // only a local front-end may name the client
    std::string peer_address;    // IPv4 text of the TCP peer
    time_t last_activity = 0;    // monotonic seconds of the last bytes received or sent

    RequestBuffer request;
    Request req;
    json_object *reply = nullptr;  // released once the reply text is built

    std::string text;                        // reply text
    std::string wrapped;                     // "var %s = %s;" reply form
    std::unique_ptr<unsigned char[]> gzbuf;  // compressed body, when gzip is used
    const char *body = nullptr;
    int body_len = 0;
    char header[1024] = {};
    int header_len = 0;
    int written = 0;
};

// A reply of this many bytes or more leaves enough freed memory behind to be
// worth handing back to the system when its connection closes.
inline constexpr int kLargeReply = 256 * 1024;

// The read step: collects bytes, and once the request is complete dispatches it,
// builds the reply and starts writing. Leaves state reading, writing, done or error.
void connection_read(Connection &c, LoginTable &logins);
// The write step: sends what is left of header and body.
void connection_write(Connection &c);
// Turns the reply object into header and body and releases the object; false
// when nothing can be sent.
bool connection_response(Connection &c);

}  // namespace webapid
