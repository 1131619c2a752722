#include "framework/core/ProcessLock.h"
#include "framework/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Points the runtime folder at a fresh folder for one test.
class ProcessLockTest : public testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_)
            setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

private:
    fw::test::TempDir dir_;
    std::optional<std::string> saved_;
};

// Waits until `condition` holds or the deadline passes; gives the last result.
template <typename F>
bool WaitFor(F condition, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Reads one byte from `fd` within the deadline.
bool ReadByte(int fd, char& byte) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 10'000) == 1 && read(fd, &byte, 1) == 1;
}

TEST_F(ProcessLockTest, HeldWhileAnyHolderKeepsIt) {
    EXPECT_FALSE(fw::ProcessLock::IsHeld("KexalRunner")); // no lock file yet
    {
        fw::ProcessLock first, second;
        ASSERT_TRUE(first.Acquire("KexalRunner"));
        EXPECT_TRUE(first.Acquire("KexalRunner")); // again: still held
        EXPECT_TRUE(fw::ProcessLock::IsHeld("KexalRunner"));
        EXPECT_FALSE(fw::ProcessLock::IsHeld("Other"));
        EXPECT_TRUE(second.Acquire("KexalRunner")); // a second instance holds it as well
        first.Release();
        EXPECT_FALSE(first.IsAcquired());
        EXPECT_TRUE(fw::ProcessLock::IsHeld("KexalRunner"));
        EXPECT_TRUE(second.Acquire("Other")); // lets go of the first name
        EXPECT_FALSE(fw::ProcessLock::IsHeld("KexalRunner"));
        EXPECT_TRUE(fw::ProcessLock::IsHeld("Other"));
    }
    EXPECT_FALSE(fw::ProcessLock::IsHeld("Other")); // released on destruction
}

TEST_F(ProcessLockTest, NamesThatAreNoPlainFileNameAreRefused) {
    for (const char* name : {"", ".", "..", "a/b", "../x", "a b"}) {
        fw::ProcessLock lock;
        EXPECT_FALSE(lock.Acquire(name)) << name;
        EXPECT_FALSE(fw::ProcessLock::IsHeld(name)) << name;
    }
    fw::ProcessLock lock;
    EXPECT_FALSE(lock.Acquire(nullptr));
    EXPECT_FALSE(fw::ProcessLock::IsHeld(nullptr));
}

// A child process takes the lock and reports; the parent sees it held, ends the child in one of
// the ways a program ends, and sees it free again.
TEST_F(ProcessLockTest, SeenAcrossProcessesUntilTheHolderEnds) {
    enum class End { exits, killed };
    for (End end : {End::exits, End::killed}) {
        int toParent[2], toChild[2];
        ASSERT_EQ(pipe(toParent), 0);
        ASSERT_EQ(pipe(toChild), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            fw::ProcessLock lock;
            const char ok = lock.Acquire("KexalRunner") ? '1' : '0';
            if (write(toParent[1], &ok, 1) != 1) _exit(2);
            char quit;
            pollfd p{toChild[0], POLLIN, 0};
            if (poll(&p, 1, 30'000) == 1 && read(toChild[0], &quit, 1) == 1) _exit(0);
            _exit(3);
        }
        close(toParent[1]);
        close(toChild[0]);
        char ok = 0;
        EXPECT_TRUE(ReadByte(toParent[0], ok));
        EXPECT_EQ(ok, '1');
        EXPECT_TRUE(fw::ProcessLock::IsHeld("KexalRunner"));

        if (end == End::exits) {
            const char quit = 'q';
            EXPECT_EQ(write(toChild[1], &quit, 1), 1);
        } else {
            kill(child, SIGKILL);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WaitFor([] { return !fw::ProcessLock::IsHeld("KexalRunner"); }));
        close(toParent[0]);
        close(toChild[1]);
    }
}

} // namespace
