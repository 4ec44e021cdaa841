// The login page: checking the account, switching the interface language, and
// changing the password.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "stream.h"
#include "language.h"
#include "number.h"
#include "handlers.h"
#include "log.h"
#include "nexplatcommon.h"
#include "nvram_value.h"
#include "nvtrans.h"
#include "page.h"

extern "C" {
#include "uci.h"
}

namespace webapid {
namespace {

constexpr const char *kAccountName = "Login";
constexpr const char *kDefaultsFile = "/webs/default.cfg";
constexpr size_t kPasswordMaxChars = 31;
// Seconds a browser session may stay without a request (browser_session.h).
constexpr const char *kSessionIdlePath = "system.@system[0].session_idle";

// NAME=VALUE entries after the "Default" header line of the defaults file.
bool defaults_entry(const char *name, std::string &value)
{
    base::UniqueFile f = base::open_file(kDefaultsFile, "r");
    if (!f) return false;
    char line[1024];
    bool in_body = false;
    size_t name_len = strlen(name);
    while (fgets(line, sizeof line, f.get())) {
        if (!in_body) {
            in_body = strncmp(line, "Default\r\n", 9) == 0 || strncmp(line, "Default\n", 8) == 0;
            continue;
        }
        if (strncmp(line, name, name_len) != 0 || line[name_len] != '=') continue;
        value = line + name_len + 1;
        value.resize(value.find_first_of("\r\n") == std::string::npos
                         ? value.size()
                         : value.find_first_of("\r\n"));
        return true;
    }
    return false;
}

// A user name that reads as " " is either missing or unreadable: a package
// that cannot be read reads as " " too. The account is taken for absent only
// when the package holding it reads and the entry is missing or empty there;
// why names what went wrong otherwise.
bool account_absent(std::string &why)
{
    char path[128] = "";
    if (!getUciFormNvram(nvram_get_blockindex(kAccountName), kAccountName, path)) {
        why = "no configuration entry holds it";
        return false;
    }
    bool found = false;
    std::string text;
    const int rc = uci_find(path, found, &text);
    // A package or section that does not exist is as missing as the entry.
    const bool absent = rc == UCI_ERR_NOTFOUND || (rc == UCI_OK && (!found || text.empty()));
    static const char *const kErrors[] = {"",          "out of memory", "invalid entry",
                                          "not found", "I/O error",     "parse error",
                                          "duplicate", "unknown error"};
    if (!absent && rc != UCI_OK)
        why = std::string("its configuration cannot be read (") +
              (rc > 0 && rc < UCI_ERR_LAST ? kErrors[rc] : "error") + ")";
    else if (!absent)
        why = "its user name is a blank";
    return absent;
}

// The factory account is a setting of the image, not a built-in password. It is
// written once, when no user name is stored; its password goes in as a hash.
// False when it could not be stored.
bool write_default_account(std::string &user, std::string &stored)
{
    std::string name, pass;
    if (!defaults_entry("Login", name) || !defaults_entry("Password", pass) || name.empty())
        return true;  // no factory account: nobody logs in
    std::string hash = password_hash(pass.c_str());
    const std::string hashed = hash.empty() ? pass : hash;
    set_value("Login", name.c_str());
    set_value("Password", hashed.c_str());
    if (commit_config() != kResultOk) return false;
    user = name;
    stored = hashed;
    return true;
}

void switch_language(const char *lang)
{
    // A huge number saturates instead of wrapping into a valid row.
    const base::LanguageChoice choice =
        base::choose_language(base::LanguageChooser::kLogin, base::decimal_int(lang));
    const std::string digit = std::to_string(choice.code);
    // Stored only when it changes, so that a login writes nothing it need not.
    if (nvram_value("langType", 8) != digit && !set_value("langType", digit.c_str())) return;
    if (system(choice.command.c_str()) < 0) {
        // The previous language file stays in place; nothing to report.
    }
}

}  // namespace

int login(LoginContext &ctx, Request &req, json_object *reply)
{
    std::string user = nvram_value(kAccountName, 64);
    std::string stored = nvram_value("Password", kStoredPasswordSize);
    if (user == " ") {
        // An account that cannot be read refuses every login; it is never
        // replaced by the factory one.
        std::string why;
        if (!account_absent(why)) {
            log_line("login", __LINE__, "login refused: the account cannot be read: %s\n",
                     why.c_str());
            return kResultRefused;
        }
        if (!write_default_account(user, stored)) {
            log_line("login", __LINE__, "login refused: the factory account cannot be stored\n");
            return kResultRefused;
        }
    }

    // A client the login table can never hold (none, the front end's own
    // address, one too long to keep) could not stay logged in: refuse it like a
    // missing address.
    const char *client = req.client_address();
    if (!LoginTable::admits(client)) return kResultRefused;
    const char *name = req.param("name");
    const char *password = req.param("password");
    if (!name || !password) return kResultBadParam;
    // The browser interface asks for a session ("1"); every other caller logs
    // the address in as before.
    const char *session = req.param("session");
    if (session && strcmp(session, "0") != 0 && strcmp(session, "1") != 0) return kResultBadParam;
    const bool bound = session && *session == '1';
    // A locked-out address is refused before any password is checked.
    LoginThrottle &throttle = ctx.logins.throttle();
    LoginThrottle::Lockout lockout = throttle.attempt(client);
    if (lockout.locked) {
        if (lockout.first)
            log_line("login", __LINE__, "login from %s refused: locked out for %ld s\n", client,
                     static_cast<long>(lockout.seconds));
        return kResultRefused;
    }
    bool match = account_matches(user.c_str(), stored.c_str(), name, password);
    // No account at all ("Login" still unset) admits nobody.
    if (user == " " || !match) {
        throttle.failed(client);
        return kResultRefused;
    }
    throttle.succeeded(client);

    // A password left in plain text is replaced by its hash at the first login.
    if (!password_is_hashed(stored.c_str())) {
        std::string hash = password_hash(password);
        if (!hash.empty()) set_value("Password", hash.c_str());
    }
    switch_language(req.param("lang"));
    reply_int(reply, "isconfig", nvram_number("isconfig", 8));
    // A login whose writes cannot be stored lets nobody in.
    if (int r = commit_config()) {
        log_line("login", __LINE__, "login from %s refused: its changes cannot be stored\n",
                 client);
        return r;
    }
    if (!bound) {
        ctx.logins.add(client);
        return kResultOk;
    }
    const std::string token = new_session_token();
    if (token.empty()) {
        log_line("login", __LINE__, "login from %s refused: no session token can be made\n",
                 client);
        return kResultRefused;
    }
    bool found = false;
    std::string idle;
    uci_find(kSessionIdlePath, found, &idle);
    if (ctx.logins.add_session(client, token, session_idle_setting(idle.c_str())) != 0)
        return kResultRefused;
    req.set_cookie = session_cookie(token);
    return kResultOk;
}

int logout(LoginContext &ctx, Request &req, json_object *)
{
    if (req.function() != 1) return kResultBadParam;
    ctx.logins.remove(req.client_address());
    req.set_cookie = ended_session_cookie();
    return kResultOk;
}

int login_account(LoginContext &ctx, Request &req, json_object *reply)
{
    if (req.function() == 0) return kResultOk;
    const char *passwd = req.param("passwd");
    if (!passwd || !*passwd || strlen(passwd) > kPasswordMaxChars) return kResultBadParam;
    std::string hash = password_hash(passwd);
    if (hash.empty()) return kResultRefused;  // never store the new password in clear
    set_value("Password", hash.c_str());
    if (int r = commit_config()) return r;  // the old password stays
    ctx.logins.clear();                     // every client logs in again with the new password
    req.set_cookie = ended_session_cookie();
    return kResultOk;
}

}  // namespace webapid
