#include "file_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "clock.h"
#include "unique_fd.h"

namespace {

// A held lock is waited for only as long as asked, then given up; one that
// is released meanwhile is taken.
TEST(LockFdWithin, GivesUpOnAHeldLockAndTakesAReleasedOne)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/locktest.XXXXXX";
    base::UniqueFd made(::mkstemp(path.data()));
    ASSERT_TRUE(made);
    // Two open file descriptions of one file: their flocks conflict.
    base::UniqueFd holder = base::open_fd(path.c_str(), O_RDWR);
    base::UniqueFd waiter = base::open_fd(path.c_str(), O_RDWR);
    ::unlink(path.c_str());
    ASSERT_EQ(base::lock_fd(holder.get(), LOCK_EX), 0);

    for (int op : {LOCK_EX, LOCK_SH}) {
        const int64_t start = base::monotonic_ms();
        EXPECT_EQ(base::lock_fd_within(waiter.get(), op, 100), EWOULDBLOCK);
        const int64_t waited = base::monotonic_ms() - start;
        EXPECT_GE(waited, 100);
        EXPECT_LT(waited, 1000);
    }

    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::flock(holder.get(), LOCK_UN);
    });
    EXPECT_EQ(base::lock_fd_within(waiter.get(), LOCK_EX, 5000), 0);
    release.join();
    EXPECT_EQ(base::lock_fd_within(waiter.get(), LOCK_EX, 0), 0);  // already held: no wait
    EXPECT_EQ(base::lock_fd_within(-1, LOCK_EX, 100), EBADF);
}

}  // namespace
