/*
 * Checks choose_language for every chooser against a table of expected files: each known code,
 * codes a chooser has no row for, and out-of-range values such as -1, 10, INT_MIN and INT_MAX,
 * which all take the fallback row.
 */
#include "language.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace base {
namespace {

constexpr const char *kFiles[] = {"en", "sc", "tc", "gr", "fr", "ep", "el", "ru", "pu", "jp"};

// The file each chooser installs for a code; "!" where it copies without "-f".
struct Case {
    int code;
    const char *login;
    const char *setting;
    const char *start;
};

constexpr Case kCases[] = {
    {0, "en", "en", "en"},       {1, "sc", "sc", "sc"},       {2, "tc", "tc", "tc"},
    {3, "gr", "gr", "gr"},       {4, "fr", "fr", "fr"},       {5, "ep", "ep", "ep"},
    {6, "el", "el", "el"},       {7, "ru!", "ru", "ru"},      {8, "pu!", "en", "pu"},
    {9, "en", "jp", "jp"},       {10, "en", "en", "sc"},      {-1, "en", "en", "sc"},
    {INT_MAX, "en", "en", "sc"}, {INT_MIN, "en", "en", "sc"},
};

void expect_choice(LanguageChooser chooser, int code, std::string want)
{
    // A trailing "!" marks the plain "cp" command, and the name's position in kFiles is the code
    // expected back; for example, code 8 with the setting chooser expects row 0, "en".
    const bool plain = want.back() == '!';
    if (plain) want.pop_back();
    int row = 0;
    while (want != kFiles[row])
        ++row;
    const LanguageChoice got = choose_language(chooser, code);
    EXPECT_EQ(got.code, row) << code;
    EXPECT_EQ(got.command, std::string(plain ? "cp" : "cp -f") + " /webs/static/js/lang" + want +
                               ".js /webs/static/js/lang.js")
        << code;
}

TEST(Language, EveryChooserKnowsItsRowsAndFallsBackOnTheRest)
{
    for (const Case &c : kCases) {
        expect_choice(LanguageChooser::kLogin, c.code, c.login);
        expect_choice(LanguageChooser::kSetting, c.code, c.setting);
        expect_choice(LanguageChooser::kStart, c.code, c.start);
    }
}

}  // namespace
}  // namespace base
