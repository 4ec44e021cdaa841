/*
 * Parses raw request text into a Request. con_check_read_finish first decides whether the header
 * block and any announced body have arrived, then finds path, query and body, reads selected
 * headers, and appends query parameters followed by body parameters. header_field matches whole
 * header names per line, case-insensitively, while header_value searches the raw text and needs a
 * line end after the value. Decoded values are capped at kParamValueMax.
 */
#include "http_request.h"

#include <stdio.h>
#include <string.h>

#include <climits>
#include <optional>

#include "discarded_output.h"
#include "log.h"
#include "log_format.h"
#include "number.h"
#include "secret_mask.h"

namespace webapid {
namespace {

constexpr auto npos = std::string_view::npos;

// The -1 for a non-hex character lets percent_decode copy a malformed escape as plain text.
int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void log_masked(bool error, const char *func, int site, const char *fmt, std::string_view text)
{
    std::string masked = mask_secrets(text);
    if (error)
        log_error(func, site, fmt, masked.c_str());
    else
        log_line(func, site, fmt, masked.c_str());
}

}  // namespace

std::string percent_decode(std::string_view in)
{
    std::string out;
    // The cap is checked before each output character, and an escape adds only one, so 1100 copies
    // of "%41" give exactly 1023 'A'.
    for (size_t i = 0; i < in.size() && out.size() < kParamValueMax; ++i) {
        int hi, lo;
        // The bound requires both hex digits to be present, so "%2" and "100%" are copied
        // unchanged; lo is assigned only when hi is valid.
        if (in[i] == '%' && i + 2 < in.size() && (hi = hex_value(in[i + 1])) >= 0 &&
            (lo = hex_value(in[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            // Together with the loop's ++i this moves past the whole three-character escape.
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

void parse_params(std::string_view text, Request &req)
{
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view piece = text.substr(0, amp);
        size_t eq = piece.find('=');
        // A piece without '=' is dropped, while "empty=" stores an empty value, so an absent
        // parameter differs from an empty one; names are kept undecoded.
        if (eq != npos)
            req.params.emplace_back(std::string(piece.substr(0, eq)),
                                    percent_decode(piece.substr(eq + 1)));
        if (amp == npos) break;
        text.remove_prefix(amp + 1);
    }
}

std::optional<std::string_view> header_field(std::string_view head, std::string_view name)
{
    size_t nl = head.find('\n');
    head.remove_prefix(nl == npos ? head.size() : nl + 1);  // the request line
    while (!head.empty()) {
        nl = head.find('\n');
        std::string_view line = head.substr(0, nl);
        head.remove_prefix(nl == npos ? head.size() : nl + 1);
        size_t colon = line.find(':');
        // Only the text before a line's first colon is compared, so a name inside another header's
        // value never matches.
        if (colon != npos && same_text(header_trim(line.substr(0, colon)), name))
            return header_trim(line.substr(colon + 1));
    }
    return std::nullopt;
}

bool header_value(std::string_view headers, std::string_view name, std::string &value,
                  size_t max_len)
{
    // Unlike header_field, this finds name anywhere in the text, case-sensitively, and not only at
    // the start of a line.
    size_t at = headers.find(name);
    if (at == npos) return false;
    size_t end = headers.find("\r\n", at);
    // For a line like "IP-FROM\r\n", start lies past end; the check below then treats it as absent
    // instead of computing a wrapped length.
    size_t start = at + name.size() + 2;  // skip the ": " unexamined
    if (end == npos || end < start) return false;
    value.assign(headers.substr(start, std::min(end - start, max_len)));
    return true;
}

ReadCheck con_check_read_finish(const char *data, size_t used, int fd, Request &req,
                                ParsedHeaders &headers)
{
    static const char *const fn = "con_check_read_finish";
    // strlen bounds the text, so a NUL inside the request ends it early; the mismatch with used is
    // only logged below.
    std::string_view text(data, strlen(data));
    size_t head_end = text.find("\r\n\r\n");
    if (head_end == npos) return ReadCheck::kIncomplete;

    long long announced = 0;
    if (std::optional<std::string_view> cl =
            header_field(text.substr(0, head_end), "Content-Length")) {
        // Read as atoi reads it; a huge length saturates and just keeps the
        // request incomplete.
        announced = base::decimal_int(std::string(*cl).c_str());
        // The difference counts the 4 blank-line bytes plus the body received: with head_end 40
        // and Content-Length 11, the text must reach 55 bytes; a negative length never holds
        // completion back.
        if (static_cast<long long>(text.size() - head_end) < announced + 4)
            return ReadCheck::kIncomplete;
    }
    if (text.size() != used) {
        log_error(fn, 198, "len is not right\n");
        std::string masked = mask_secrets(text);
        log_error(fn, 199, "confd=%d,request = %s,len=%d,used=%d\n\n", fd, masked.c_str(),
                  static_cast<int>(text.size()), static_cast<int>(used));
    }

    // The path starts at the first '/' anywhere in the text and ends at the next space after it.
    size_t slash = text.find('/');
    if (slash == npos) {
        log_line(fn, 203, "error1\n\n");
        return ReadCheck::kRejected;
    }
    size_t space = text.find(' ', slash);
    if (space == npos) {
        log_line(fn, 209, "error2\n\n");
        return ReadCheck::kRejected;
    }
    std::string_view uri = text.substr(slash, space - slash);
    log_line(fn, 214, "uri=%s,fd=%d\n\n", mask_secrets(uri).c_str(), fd);
    // Refusing a path without '?' means every accepted request has a query string, possibly an
    // empty one.
    size_t q = uri.find('?');
    if (q == npos) {
        log_line(fn, 217, "error3\n\n");
        return ReadCheck::kRejected;
    }

    // The header block runs from after the request path to the blank line; the
    // body from after the blank line (a space inside the body, where the path
    // had no space of its own, ends both the path and the body).
    std::string_view header_text;
    if (space + 1 <= head_end) header_text = text.substr(space + 1, head_end - space - 1);
    std::string_view body = text.substr(head_end + 4);
    if (space > head_end) body = body.substr(0, space - head_end - 4);
    if (!body.empty()) {
        // A body length that disagrees with Content-Length is only logged; the body as found is
        // still parsed.
        if (static_cast<long>(body.size()) != announced)
            log_error(fn, 227, "plen=%d,endquery=%d\n", static_cast<int>(announced),
                      static_cast<int>(body.size()));
        log_masked(false, fn, 228, "enduri=%s\n\n", body);
    }

    // Found with header_value, so IP-FROM on the last header line has no line end after it and is
    // not seen.
    headers.has_ip_from = header_value(header_text, "IP-FROM", headers.ip_from, kIpFromMax);
    req.site = site_headers(header_text);
    if (std::optional<std::string_view> v = header_field(header_text, "Cookie"))
        req.cookie.emplace(*v);

    req.gzip_accepted = false;
    // As always, a value counts only when a line end follows it: the last
    // header line is not examined.
    std::string_view ended = header_text.substr(0, header_text.rfind("\r\n"));
    if (std::optional<std::string_view> v = header_field(ended, "Accept-Encoding")) {
        if (!base::stdout_discarded())
            printf("Accept-Encoding=: %s\n", escape_controls(*v).c_str());
        // Any value containing "gzip" as a substring turns compression on.
        req.gzip_accepted = v->find("gzip") != npos;
    }

    // The method is the text up to the first space or the first '/', whichever comes first.
    req.method.assign(text.substr(0, std::min(text.find(' '), slash)));
    req.path.assign(uri.substr(0, q));
    parse_params(uri.substr(q + 1), req);
    // Body parameters go after the query ones, so when a name repeats both entries stay in params,
    // the body's one later.
    parse_params(body, req);
    return ReadCheck::kComplete;
}

}  // namespace webapid
