// Threads started through the kernel services: start, end by DosExit, wait,
// many at once, sleep, and segments shared between threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/dos.h"

namespace {

// Exercises thread start, exit, wait and sleep, and segment calls made by many threads at once.
// Small thread bodies leave marks in shared atomics, which a test reads once DosWaitThread has
// returned or a polling loop has ended. The tests share these variables, so each one resets those
// it relies on before it starts its threads.
std::atomic<int> counter{0};
std::atomic<bool> release{false};
std::atomic<int> unwound{0};

void Count() { counter.fetch_add(1); }

struct Unwinds {
    ~Unwinds() { unwound.fetch_add(1); }
};

// Ends itself half-way: what follows DosExit never runs, destructors do.
void EndsEarly() {
    Unwinds guard;
    counter.fetch_add(1);
    DosExit(EXIT_THREAD, 7);
    // Gives away a DosExit that returns: counter would read 101 instead of 1.
    counter.fetch_add(100);
}

void WaitsForRelease() {
    while (!release.load()) DosSleep(1);
    counter.fetch_add(1);
}

TEST(DosThreads, StartAndWait) {
    counter = 0;
    BYTE stack[64];
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(Count, &tid, stack + sizeof stack - 1), 0);
    EXPECT_NE(tid, 0);
    EXPECT_EQ(DosWaitThread(tid), 0);
    EXPECT_EQ(counter.load(), 1);
    EXPECT_EQ(DosWaitThread(tid), 0);  // already ended: at once
    EXPECT_NE(DosWaitThread(0xFFF0), 0);  // never started
    TID none = 0;
    EXPECT_NE(DosCreateThread(nullptr, &none, nullptr), 0);
}

TEST(DosThreads, ExitEndsOnlyTheCallingThread) {
    counter = 0;
    unwound = 0;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(EndsEarly, &tid, nullptr), 0);
    ASSERT_EQ(DosWaitThread(tid), 0);
    EXPECT_EQ(counter.load(), 1);
    EXPECT_EQ(unwound.load(), 1);
}

TEST(DosThreads, WaitBlocksUntilTheEnd) {
    counter = 0;
    release = false;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(WaitsForRelease, &tid, nullptr), 0);
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    // The thread counts only after release turns true, about 20 ms on, so a wait that came back
    // early would find counter still 0 below.
    EXPECT_EQ(DosWaitThread(tid), 0);
    EXPECT_EQ(counter.load(), 1);
    releaser.join();
}

TEST(DosThreads, ManyThreadsDistinctIds) {
    counter = 0;
    release = false;
    constexpr int kLive = 64;
    std::vector<TID> tids(kLive);
    // These threads all block until release is set, so the 64 ids are in use at the same time and
    // must differ.
    for (TID& tid : tids) ASSERT_EQ(DosCreateThread(WaitsForRelease, &tid, nullptr), 0);
    std::vector<TID> sorted = tids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    release = true;
    for (TID tid : tids) EXPECT_EQ(DosWaitThread(tid), 0);
    EXPECT_EQ(counter.load(), kLive);

    // Threads never waited for, started one after the other: the ended ones are
    // cleaned up as new ones start.
    counter = 0;
    constexpr int kRuns = 2000;
    for (int i = 0; i < kRuns; ++i) {
        TID tid = 0;
        // Even i runs EndsEarly and odd i runs Count; both add 1, so 2000 starts bring counter to
        // 2000.
        ASSERT_EQ(DosCreateThread(i % 2 ? Count : EndsEarly, &tid, nullptr), 0);
    }
    // No ids are kept to wait on, so the count is polled; the deadline turns a lost thread into a
    // failed check instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (counter.load() < kRuns && std::chrono::steady_clock::now() < deadline) DosSleep(1);
    EXPECT_EQ(counter.load(), kRuns);
}

TEST(DosThreads, SleepPauses) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DosSleep(5), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
    EXPECT_EQ(DosSleep(0), 0);
}

TEST(DosThreads, SegmentsFromManyThreads) {
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int w = 0; w < 8; ++w) {
        workers.emplace_back([w, &failures] {
            for (int i = 0; i < 500; ++i) {
                SEL sel = 0;
                if (DosAllocSeg(256, &sel, SEG_NONSHARED) != 0) {
                    failures++;
                    continue;
                }
                auto* p = static_cast<BYTE*>(SelectorToPointer(sel));
                if (!p || p[255] != 0) failures++;
                // Dirties the last of the 256 bytes, so a segment handed out again uncleared fails
                // the zero check above; worker 0 writes 0 and leaves no such trace.
                if (p) p[255] = static_cast<BYTE>(w);
                if (DosFreeSeg(sel) != 0) failures++;
            }
        });
    }
    for (auto& t : workers) t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(DosThreadsDeathTest, ExitOnTheMainThreadEndsTheProcess) {
    // Runs each death test in a freshly started test binary, because a plain fork is unreliable
    // once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DosExit(EXIT_THREAD, 3), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(DosExit(EXIT_PROCESS, 4), ::testing::ExitedWithCode(4), "");
}

}  // namespace
