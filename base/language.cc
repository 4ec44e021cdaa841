#include "language.h"

#include <iterator>

namespace base {
namespace {

// How a chooser installs a row's file over the active /webs/static/js/lang.js.
enum class LanguageCopy : unsigned char {
    kNone,   // the chooser has no such row: the code reads as its fallback
    kPlain,  // "cp"
    kForce,  // "cp -f"
};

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

// A chooser's column of the table and its fallback row.
struct Column {
    LanguageCopy LanguageRow::*copy;
    int fallback;
};

Column column_of(LanguageChooser chooser)
{
    switch (chooser) {
        case LanguageChooser::kLogin:
            return {&LanguageRow::login, kFallback.login};
        case LanguageChooser::kSetting:
            return {&LanguageRow::setting, kFallback.setting};
        case LanguageChooser::kStart:
            break;
    }
    return {&LanguageRow::start, kFallback.start};
}

}  // namespace

LanguageChoice choose_language(LanguageChooser chooser, int code)
{
    const Column column = column_of(chooser);
    if (code < 0 || code >= kLanguageCount || kLanguages[code].*column.copy == LanguageCopy::kNone)
        code = column.fallback;
    const LanguageCopy copy = kLanguages[code].*column.copy;
    return {code, std::string(copy == LanguageCopy::kForce ? "cp -f" : "cp") +
                      " /webs/static/js/lang" + kLanguages[code].file +
                      ".js /webs/static/js/lang.js"};
}

}  // namespace base
