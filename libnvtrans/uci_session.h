// One UCI context per operation, and lookups on private copies of the text:
// uci_lookup_ptr splits its string in place and the parts stay referenced by
// the result, so the copy lives as long as the lookup.
#pragma once

#include <string>

extern "C" {
#include "uci.h"
}

namespace nvtrans {

class UciSession {
public:
    UciSession() : ctx_(uci_alloc_context()) {}
    ~UciSession()
    {
        if (ctx_) uci_free_context(ctx_);
    }
    UciSession(const UciSession &) = delete;
    UciSession &operator=(const UciSession &) = delete;

    explicit operator bool() const { return ctx_ != nullptr; }
    uci_context *get() const { return ctx_; }

private:
    uci_context *ctx_;
};

// A lookup of "package.section.option[=value]" with extended syntax.
class UciLookup {
public:
    UciLookup(UciSession &session, const char *text) : UciLookup(session.get(), text) {}
    UciLookup(uci_context *ctx, const char *text);
    UciLookup(const UciLookup &) = delete;
    UciLookup &operator=(const UciLookup &) = delete;

    int result() const { return result_; }
    bool ok() const { return result_ == UCI_OK; }
    uci_ptr &ptr() { return ptr_; }
    uci_option *option() const { return ptr_.o; }
    const char *package_name() const;

private:
    // The copy: in place for the usual lengths (every read makes a lookup).
    char small_[96];
    std::string large_;
    char *text_;
    uci_ptr ptr_{};
    int result_;
};

}  // namespace nvtrans
