// The re-entrant lock behind the engine guard and the editor's lock: its
// owner may enter it again, any other thread finds it taken until the owner
// has left it as often as it entered.
#include "platform/os/lock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

bool takenElsewhere(os::RecursiveLock& lock) {
    bool got = false;
    std::thread other([&] {
        got = lock.tryLock();
        if (got) lock.unlock();
    });
    other.join();
    return !got;
}

} // namespace

TEST(RecursiveLock, TheOwnerEntersAgainAndOthersWaitUntilItLeavesAsOftenAsItEntered) {
    os::RecursiveLock lock;
    EXPECT_FALSE(takenElsewhere(lock));
    lock.lock();
    EXPECT_TRUE(lock.tryLock());  // re-entered by its owner
    EXPECT_TRUE(takenElsewhere(lock));
    lock.unlock();
    EXPECT_TRUE(takenElsewhere(lock));  // still held once
    lock.unlock();
    EXPECT_FALSE(takenElsewhere(lock));
}
