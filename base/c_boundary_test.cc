/*
 * Checks that c_boundary passes a body's result through, and that it turns any thrown exception
 * into the given failure value, including one from a failed allocation.
 */
#include "c_boundary.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "fail_alloc.h"

namespace {

TEST(CBoundary, ExceptionBecomesTheFailureResult)
{
    EXPECT_EQ(base::c_boundary(-1, [] { return 7; }), 7);
    EXPECT_EQ(base::c_boundary(-1, []() -> int { throw std::runtime_error("x"); }), -1);
    const char *null = nullptr;
    // The failure is a typed null so that Result deduces as const char *, which is what the lambda
    // returns.
    EXPECT_EQ(base::c_boundary(null, []() -> const char * { throw 1; }), nullptr);
    bool ran = false;
    base::c_boundary_void([&] {
        ran = true;
        throw std::bad_alloc();
    });
    EXPECT_TRUE(ran);
}

TEST(CBoundary, InjectedAllocationFailure)
{
    int result;
    {
        // While this object lives, the 100-character string's heap allocation throws
        // std::bad_alloc.
        base::AllocFailure failing;
        result =
            base::c_boundary(-1, [] { return static_cast<int>(std::string(100, 'x').size()); });
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(std::string(100, 'x').size(), 100u);  // allocations work again
}

}  // namespace
