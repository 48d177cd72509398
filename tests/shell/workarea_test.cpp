// The work area's bookkeeping on a block of our own.
#include <gtest/gtest.h>

#include "common/appstate.h"
#include "common/workarea.h"

namespace {

class WorkAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = app;
        app.workBase = block_;
        app.workFree = block_;
        app.workRemaining = kWorkAreaSize;
    }
    void TearDown() override { app = saved_; }
    ULONG Used() const { return static_cast<ULONG>(app.workFree - app.workBase); }

    AppState saved_;
    BYTE block_[kWorkAreaSize] = {};
};

TEST_F(WorkAreaTest, ReservationsKeepTheInvariantAndNeverPassTheEnd) {
    EXPECT_EQ(WorkRoom(), kWorkAreaSize);
    EXPECT_TRUE(WorkReserve(100));
    EXPECT_TRUE(WorkReserve(0));
    EXPECT_EQ(Used(), 100u);
    EXPECT_EQ(WorkRoom(), kWorkAreaSize - 100);

    // More than is left: refused, nothing moves.
    EXPECT_FALSE(WorkReserve(kWorkAreaSize - 99));
    EXPECT_FALSE(WorkReserve(0xFFFFFFFFu));
    EXPECT_EQ(Used(), 100u);

    EXPECT_TRUE(WorkReserve(kWorkAreaSize - 100));
    EXPECT_EQ(WorkRoom(), 0u);
    EXPECT_EQ(app.workRemaining, 0u);
    EXPECT_FALSE(WorkReserve(1));
    EXPECT_EQ(Used() + app.workRemaining, kWorkAreaSize);

    WorkReset();
    EXPECT_EQ(app.workFree, app.workBase);
    EXPECT_EQ(app.workRemaining, kWorkAreaSize);
}

TEST_F(WorkAreaTest, RoomNeverReachesPastTheBlockWhateverTheFieldsSay) {
    // A count that disagrees with the position: the block's end wins.
    app.workFree = block_ + kWorkAreaSize - 10;
    app.workRemaining = kWorkAreaSize;
    EXPECT_EQ(WorkRoom(), 10u);
    EXPECT_FALSE(WorkReserve(11));
    EXPECT_TRUE(WorkReserve(10));

    // A position outside the block, or no block at all: no room.
    app.workFree = block_ + kWorkAreaSize + 1;
    EXPECT_EQ(WorkRoom(), 0u);
    app.workBase = nullptr;
    app.workFree = nullptr;
    app.workRemaining = kWorkAreaSize;
    EXPECT_EQ(WorkRoom(), 0u);
    EXPECT_FALSE(WorkReserve(1));
    WorkReset();
    EXPECT_EQ(app.workRemaining, 0u);
}

}  // namespace
