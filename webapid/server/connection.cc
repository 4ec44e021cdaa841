#include "clock.h"
#include "connection.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <new>

#include "client_address.h"
#include "dispatch.h"
#include "eintr.h"
#include "gzip.h"
#include "http_request.h"
#include "log.h"

namespace webapid {
namespace {

constexpr int kChunk = 4096;

// Reads what the socket holds into the buffer. Returns false when the step must
// end without a completeness check (error, or nothing new arrived).
bool read_available(Connection &c, bool &peer_closed)
{
    static const char *const fn = "connection_read";
    bool got = false;
    for (;;) {
        int room = con_p_requst(c.request);
        if (room < 0) {
            log_error(fn, 246, "read error\n\n");
            c.state = Connection::kError;
            return false;
        }
        ssize_t n = base::retry_eintr(
            [&] { return ::read(c.fd, c.request.data.get() + c.request.used, room); });
        log_line(fn, 252, "confd=%d,nread=%d\n\n", c.fd, static_cast<int>(n));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return got;
        if (n < 0) {
            log_error(fn, 254, "read error2\n\n");
            c.state = Connection::kError;
            return false;
        }
        c.request.used += static_cast<int>(n);
        if (n > 0) {
            got = true;
            c.last_activity = base::monotonic_seconds();
        }
        if (n < room) {
            peer_closed = n == 0;
            return true;
        }
    }
}

// Reads and drops what the socket holds, without waiting; bounded, so a peer
// that keeps sending cannot hold the loop.
void drain_input(int fd)
{
    char scratch[kChunk];
    for (int i = 0; i < 16; ++i) {
        ssize_t n =
            base::retry_eintr([&] { return ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT); });
        if (n <= 0) return;
    }
}

// The reply's header for a body of length bytes, with the extra header lines
// given and the cookie the request's page set; false when it does not fit.
bool frame_header(Connection &c, int length, const char *extra)
{
    const std::string &cookie = c.req.set_cookie;
    c.header_len = snprintf(c.header, sizeof c.header,
                            "HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
                            "Content-Length: %d\r\nConnection: Keep-Alive\r\n%s%s%s%s\r\n",
                            length, extra, cookie.empty() ? "" : "Set-Cookie: ", cookie.c_str(),
                            cookie.empty() ? "" : "\r\n");
    return c.header_len > 0 && c.header_len < static_cast<int>(sizeof c.header);
}

}  // namespace

int con_p_requst(RequestBuffer &buf)
{
    static const char *const fn = "con_p_requst";
    if (buf.used > kRequestLimit) {
        log_error(fn, 136, "used is to long,req->used = %d\n", buf.used);
        return -1;
    }
    if (!buf.data) {
        buf.data.reset(static_cast<char *>(std::malloc(kChunk)));
        if (!buf.data) {
            log_error(fn, 142, "malloc error,req->ptr = NULL\n");
            return -1;
        }
        buf.used = 0;
        buf.size = kChunk;
    } else if (buf.size - buf.used < kChunk) {
        void *grown = std::realloc(buf.data.get(), buf.size + kChunk);
        if (!grown) {
            log_error(fn, 151, "req->ptr = NULL\n");
            return -1;
        }
        buf.data.release();
        buf.data.reset(static_cast<char *>(grown));
        buf.size += kChunk;
    }
    // One byte stays free for the NUL. A request that reaches one byte past the
    // limit fills its room, so the next call refuses it however the bytes arrive.
    return std::min(buf.size - buf.used - 1, kRequestLimit + 1 - buf.used);
}

Connection::Connection(int socket) : fd(socket), reply(json_object_new_object())
{
    last_activity = base::monotonic_seconds();
}

Connection::~Connection()
{
    if (fd > 0) {
        log_line("connection_free", 398, "fd=%d to close\n", fd);
        // Input left unread (sent after the request, while the page ran) would
        // make close send a reset, which can overtake the reply's tail: what
        // has arrived is read and dropped first.
        if (state == kDone) drain_input(fd);
        ::close(fd);
        fd = -1;
    }
    json_object_put(reply);
}

void connection_read(Connection &c, LoginTable &logins)
{
    bool peer_closed = false;
    if (!read_available(c, peer_closed)) return;
    c.request.data.get()[c.request.used] = '\0';

    ParsedHeaders headers;
    ReadCheck check = con_check_read_finish(
        c.request.data.get(), static_cast<size_t>(c.request.used), c.fd, c.req, headers);
    if (check == ReadCheck::kRejected) {
        c.state = Connection::kError;
        return;
    }
    if (check == ReadCheck::kIncomplete) {
        // A peer that closed before finishing its request will never finish it.
        if (peer_closed) c.state = Connection::kError;
        return;
    }
    c.req.has_client = client_address(c.peer_loopback, c.peer_address, headers.has_ip_from,
                                      headers.ip_from, c.req.client);
    int result = cgi_protocol_handler(logins, c.req, c.reply);
    reply_int(c.reply, "error", result);
    if (!connection_response(c)) {
        c.state = Connection::kError;
        return;
    }
    connection_write(c);
    log_line("connection_read", 275, "error=%d\n\n", result);
}

bool connection_response(Connection &c)
{
    const char *text = reply_text(c.reply, c.text);
    if (!text) {
        log_line("connection_response", 450, "text == NULL\n\n");
        return false;  // no reply can be formed: the connection is closed
    }
    // The object tree takes many times the memory of its text, and a client may
    // take its time reading: from here on only the text is kept.
    try {
        if (text != c.text.c_str()) c.text.assign(text);
    } catch (const std::bad_alloc &) {
        return false;
    }
    json_object_put(c.reply);
    c.reply = nullptr;
    const char *payload = c.text.c_str();
    int payload_len = static_cast<int>(c.text.size());
    const char *opt = c.req.param("opt");
    if (opt && strcmp(opt, "study_url_var") == 0) {
        try {
            c.wrapped = std::string("var ") + opt + " = " + c.text + ";";
        } catch (const std::bad_alloc &) {
            return false;
        }
        std::string().swap(c.text);
        payload = c.wrapped.c_str();
        payload_len = static_cast<int>(c.wrapped.size());
    }

    if (c.req.gzip_accepted) {
        c.gzbuf.reset(new (std::nothrow) unsigned char[kGzipBufferSize]);
        int n = c.gzbuf ? gzip_compress(c.gzbuf.get(), kGzipBufferSize, payload, payload_len) : -1;
        if (n >= 0) {
            c.body = reinterpret_cast<const char *>(c.gzbuf.get());
            c.body_len = n;
            std::string().swap(c.text);  // the compressed copy is what is sent
            std::string().swap(c.wrapped);
            return frame_header(c, n, "Content-Encoding: gzip\r\n");
        }
        c.gzbuf.reset();  // too big to compress in the buffer: send it plain
    }
    c.body = payload;
    c.body_len = payload_len;
    return frame_header(c, payload_len, "");
}

void connection_write(Connection &c)
{
    static const char *const fn = "connection_write";
    for (;;) {
        iovec iov[2];
        int cnt = 0;
        if (c.written < c.header_len)
            iov[cnt++] = {c.header + c.written, static_cast<size_t>(c.header_len - c.written)};
        int body_done = std::max(0, c.written - c.header_len);
        if (body_done < c.body_len)
            iov[cnt++] = {const_cast<char *>(c.body) + body_done,
                          static_cast<size_t>(c.body_len - body_done)};
        if (cnt == 0) {
            c.state = Connection::kDone;
            return;
        }
        // Header and body leave in one call, so they share a segment. MSG_MORE
        // keeps the last partial segment queued until the reply is complete;
        // the shutdown then sends it with the end of the stream (FIN) in one
        // packet.
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = static_cast<size_t>(cnt);
        ssize_t n =
            base::retry_eintr([&] { return ::sendmsg(c.fd, &msg, MSG_MORE | MSG_NOSIGNAL); });
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            c.state = Connection::kWriting;
            return;
        }
        bool in_header = c.written < c.header_len;
        if (n < 0) {
            if (in_header)
                log_error(fn, 291, "write error,n=%d\n\n", static_cast<int>(n));
            else
                log_line(fn, 307, "write error\n\n");
            c.state = Connection::kError;
            return;
        }
        c.written += static_cast<int>(n);
        if (n > 0) c.last_activity = base::monotonic_seconds();
        if (c.written >= c.header_len + c.body_len) {
            // The queued tail leaves with the end of the stream (FIN) now.
            ::shutdown(c.fd, SHUT_WR);
            c.state = Connection::kDone;
            return;
        }
        if (c.written < c.header_len)
            log_error(fn, 298, "should to write again,write error,n=%d\n\n", static_cast<int>(n));
        else
            log_line(fn, 313, "go to write agin\n");
        c.state = Connection::kWriting;
        return;
    }
}

}  // namespace webapid
