// The login page: checking the account, switching the interface language, and
// changing the password.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "stream.h"
#include "number.h"
#include "handlers.h"
#include "log.h"
#include "nexplatcommon.h"
#include "nvram_value.h"

namespace webapid {
namespace {

constexpr const char *kDefaultsFile = "/webs/default.cfg";
constexpr size_t kPasswordMaxChars = 31;

// "cp" commands of the language choices; every other number means English.
constexpr const char *kLanguageCommands[] = {
    "cp -f /webs/static/js/langen.js /webs/static/js/lang.js",
    "cp -f /webs/static/js/langsc.js /webs/static/js/lang.js",
    "cp -f /webs/static/js/langtc.js /webs/static/js/lang.js",
    "cp -f /webs/static/js/langgr.js /webs/static/js/lang.js",
    "cp -f /webs/static/js/langfr.js /webs/static/js/lang.js",
    "cp -f /webs/static/js/langep.js /webs/static/js/lang.js",
    "cp -f /webs/static/js/langel.js /webs/static/js/lang.js",
    "cp /webs/static/js/langru.js /webs/static/js/lang.js",
    "cp /webs/static/js/langpu.js /webs/static/js/lang.js",
};
constexpr int kLanguageCount = sizeof kLanguageCommands / sizeof kLanguageCommands[0];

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

// The factory account is a setting of the image, not a built-in password. It is
// written once, when no user name is stored; its password goes in as a hash.
void write_default_account(std::string &user, std::string &stored)
{
    std::string name, pass;
    if (!defaults_entry("Login", name) || !defaults_entry("Password", pass) || name.empty()) return;
    std::string hash = password_hash(pass.c_str());
    user = name;
    stored = hash.empty() ? pass : hash;
    nvram_set_Platformlib("Login", user.c_str());
    nvram_set_Platformlib("Password", stored.c_str());
    nvram_commit_Platformlib();
}

void switch_language(const char *lang)
{
    // A huge number saturates instead of wrapping into a valid row.
    long long row = base::decimal_int(lang);
    if (row < 0 || row >= kLanguageCount) row = 0;
    char digit[2] = {static_cast<char>('0' + row), '\0'};
    nvram_set_Platformlib("langType", digit);
    if (system(kLanguageCommands[row]) < 0) {
        // The previous language file stays in place; nothing to report.
    }
}

}  // namespace

int login(LoginContext &ctx, Request &req, json_object *reply)
{
    std::string user = nvram_value("Login", 64);
    std::string stored = nvram_value("Password", kStoredPasswordSize);
    if (user == " ") write_default_account(user, stored);

    // A client the login table can never hold (none, the front end's own
    // address, one too long to keep) could not stay logged in: refuse it like a
    // missing address.
    const char *client = req.client_address();
    if (!LoginTable::admits(client)) return kResultRefused;
    const char *name = req.param("name");
    const char *password = req.param("password");
    if (!name || !password) return kResultBadParam;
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
        if (!hash.empty()) nvram_set_Platformlib("Password", hash.c_str());
    }
    ctx.logins.add(client);
    switch_language(req.param("lang"));
    reply_int(reply, "isconfig", nvram_number("isconfig", 8));
    nvram_commit_Platformlib();
    return kResultOk;
}

int login_account(LoginContext &ctx, Request &req, json_object *reply)
{
    if (req.function() == 0) return kResultOk;
    const char *passwd = req.param("passwd");
    if (!passwd || !*passwd || strlen(passwd) > kPasswordMaxChars) return kResultBadParam;
    std::string hash = password_hash(passwd);
    if (hash.empty()) return kResultRefused;  // never store the new password in clear
    nvram_set_Platformlib("Password", hash.c_str());
    nvram_commit_Platformlib();
    ctx.logins.clear();  // every client logs in again with the new password
    return kResultOk;
}

}  // namespace webapid
