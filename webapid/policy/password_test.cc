/*
 * Tests of stored-password and token hashing, the plain-text fallback, and that account_matches
 * runs the password check exactly once whatever the name.
 */
#include "password.h"

#include <gtest/gtest.h>

#include <cstring>

namespace webapid {
namespace {

TEST(Password, HashIsSaltedSha512AndVerifies)
{
    std::string a = password_hash("Wt4pz");
    std::string b = password_hash("Wt4pz");
    ASSERT_EQ(a.compare(0, 3, "$6$"), 0);
    // Each hash draws a new random salt, so two hashes of one password differ yet both verify.
    EXPECT_NE(a, b);  // fresh salt each time
    EXPECT_LT(a.size(), static_cast<size_t>(kStoredPasswordSize));
    EXPECT_TRUE(password_matches(a.c_str(), "Wt4pz"));
    EXPECT_TRUE(password_matches(b.c_str(), "Wt4pz"));
    EXPECT_FALSE(password_matches(a.c_str(), "wt4pz"));
    EXPECT_FALSE(password_matches(a.c_str(), ""));
    // Passing the stored hash as the password must fail, since matching hashes the given text with
    // the stored salt.
    EXPECT_FALSE(password_matches(a.c_str(), a.c_str()));  // the hash is not the password
}

TEST(Password, TokenIsKeptOnlyAsSaltedSha256)
{
    const char *token = "0123456789abcdef0123456789abcdef";
    std::string h = token_hash(token);
    ASSERT_EQ(h.compare(0, 3, "$5$"), 0);
    EXPECT_EQ(h.find(token), std::string::npos);
    EXPECT_TRUE(token_matches(h.c_str(), token));
    EXPECT_FALSE(token_matches(h.c_str(), "0123456789abcdef0123456789abcdee"));
    EXPECT_FALSE(token_matches(h.c_str(), ""));
    // A stored value without the "$5$" prefix is refused outright, unlike password_matches, which
    // falls back to plain comparison.
    EXPECT_FALSE(token_matches(token, token));  // a stored plain text is no hash
    EXPECT_FALSE(token_matches(password_hash(token).c_str(), token));
}

TEST(Password, PlainStoredTextComparesExactly)
{
    EXPECT_FALSE(password_is_hashed("Wt4pz"));
    EXPECT_TRUE(password_matches("Wt4pz", "Wt4pz"));
    EXPECT_FALSE(password_matches("Wt4pz", "Wt4p"));
    EXPECT_FALSE(password_matches("Wt4pz", "Wt4pzz"));
    EXPECT_FALSE(password_matches(nullptr, "x"));
}

TEST(Password, WrongNameCostsOnePasswordCheckLikeAWrongPassword)
{
    // Static because the lambda must stay captureless to convert to the PasswordCheck function
    // pointer.
    static int checks;
    auto counting = [](const char *stored, const char *given) {
        ++checks;
        return password_matches(stored, given);
    };
    std::string stored = password_hash("Wt4pz");
    struct Case {
        const char *name, *password;
        bool ok;
    } cases[] = {
        {"admin", "Wt4pz", true}, {"admin", "wrong", false}, {"root", "Wt4pz", false},
        {"root", "wrong", false}, {"admi", "Wt4pz", false},  {"", "Wt4pz", false},
    };
    for (const Case &c : cases) {
        checks = 0;
        EXPECT_EQ(account_matches("admin", stored.c_str(), c.name, c.password, counting), c.ok)
            << c.name << " " << c.password;
        // One check per case, including wrong or empty names, shows the name test does not skip
        // hashing.
        EXPECT_EQ(checks, 1) << c.name << " " << c.password;
    }
}

}  // namespace
}  // namespace webapid
