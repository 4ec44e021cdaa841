#include "language.h"

#include <iterator>

namespace base {
namespace {

constexpr auto kNo = LanguageCopy::kNone;
constexpr auto kCp = LanguageCopy::kPlain;
constexpr auto kCpF = LanguageCopy::kForce;

// A row a langType code; /webs/static/js/lang<file>.js.
struct LanguageRow {
    const char *file;
    LanguageCopy login;
    LanguageCopy setting;
    LanguageCopy start;
};

constexpr LanguageRow kLanguages[] = {
    //  file  login setting start
    {"en", kCpF, kCpF, kCpF},  // 0
    {"sc", kCpF, kCpF, kCpF},  // 1
    {"tc", kCpF, kCpF, kCpF},  // 2
    {"gr", kCpF, kCpF, kCpF},  // 3
    {"fr", kCpF, kCpF, kCpF},  // 4
    {"ep", kCpF, kCpF, kCpF},  // 5
    {"el", kCpF, kCpF, kCpF},  // 6
    {"ru", kCp, kCpF, kCpF},   // 7
    {"pu", kCp, kNo, kCpF},    // 8
    {"jp", kNo, kCpF, kCpF},   // 9
};
constexpr int kLanguageCount = static_cast<int>(std::size(kLanguages));

// The row each chooser takes for a code it has no row for.
struct LanguageFallback {
    int login;
    int setting;
    int start;
};
constexpr LanguageFallback kFallback = {.login = 0, .setting = 0, .start = 1};

LanguageCopy copy_of(const LanguageRow &row, LanguageChooser chooser)
{
    switch (chooser) {
        case LanguageChooser::kLogin:
            return row.login;
        case LanguageChooser::kSetting:
            return row.setting;
        case LanguageChooser::kStart:
            return row.start;
    }
    return LanguageCopy::kNone;
}

int fallback_of(LanguageChooser chooser)
{
    switch (chooser) {
        case LanguageChooser::kLogin:
            return kFallback.login;
        case LanguageChooser::kSetting:
            return kFallback.setting;
        case LanguageChooser::kStart:
            return kFallback.start;
    }
    return 0;
}

}  // namespace

LanguageChoice choose_language(LanguageChooser chooser, int code)
{
    if (code < 0 || code >= kLanguageCount ||
        copy_of(kLanguages[code], chooser) == LanguageCopy::kNone)
        code = fallback_of(chooser);
    const LanguageCopy copy = copy_of(kLanguages[code], chooser);
    return {code, std::string(copy == LanguageCopy::kForce ? "cp -f" : "cp") +
                      " /webs/static/js/lang" + kLanguages[code].file +
                      ".js /webs/static/js/lang.js"};
}

}  // namespace base
