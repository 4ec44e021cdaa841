// When memory runs out inside the library, its C functions give their failure
// result: no exception reaches the calling program.
#include <gtest/gtest.h>

#include <cstring>

#include "fail_alloc.h"
#include "nexcommon.h"

namespace {

TEST(AllocFailure, FunctionsGiveTheirFailureResult)
{
    char list[] = "alpha;bravo;charlie;delta";
    const int drop[] = {1};
    char value[512] = "untouched";
    int deleted, found;
    {
        base::AllocFailure failing;
        deleted = deleteNthValueMultiComlib(drop, 1, list, ';');
        found =
            getValueFromUbusComlib("printf '  \"up\": \"since a long while\",\\n'", "\"up", value);
    }
    EXPECT_EQ(deleted, 0);
    EXPECT_STREQ(list, "alpha;bravo;charlie;delta");
    EXPECT_EQ(found, 0);
    EXPECT_STREQ(value, "untouched");

    // The same calls succeed once memory is there again.
    EXPECT_EQ(deleteNthValueMultiComlib(drop, 1, list, ';'), 0);
    EXPECT_STREQ(list, "alpha;charlie;delta");
    EXPECT_EQ(
        getValueFromUbusComlib("printf '  \"up\": \"since a long while\",\\n'", "\"up", value), 1);
    EXPECT_STREQ(value, "since a long while");
}

}  // namespace
