/*
 * memory_test.cpp -- the allocator: how sizes are rounded (watched through
 * the heap budget), that contents survive a resize, and that a refused
 * request really ends the program with its message and status 5.
 */
#include "zal.h"
#include "memory/memory.h"
#include "memory/memory_testing.h"
#include "level/levels.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace {

/* Each test starts and ends with an unlimited heap. */
class Memory : public ::testing::Test {
protected:
    void SetUp() override { SetHeapBudget(-1); }
    void TearDown() override { SetHeapBudget(-1); }
};

struct RoundCase {
    uint32_t request;
    long charged;
};

}  // namespace

TEST_F(Memory, NearRequestsAreRoundedToPagesFrom1024)
{
    const RoundCase cases[] = {
        {0, 0}, {1, 1}, {1023, 1023}, {1024, 4096}, {4095, 4096},
        {4096, 4096}, {4097, 8192}, {61440, 61440},
    };
    for (const RoundCase &c : cases) {
        SetHeapBudget(100000);
        void *p = GetMemory(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(100000 - HeapBudgetLeft(), c.charged) << "request " << c.request;
        memset(p, 0xAB, c.request);
        FreeMemory(p);
        EXPECT_EQ(HeapBudgetLeft(), 100000) << "request " << c.request;
    }
}

TEST_F(Memory, FarRequestsAreRoundedTheSameWay)
{
    const RoundCase cases[] = {
        {1023, 1023}, {1024, 4096}, {70000, 73728}, {65536, 65536},
        {1000000, 1003520},
    };
    for (const RoundCase &c : cases) {
        SetHeapBudget(2000000);
        void *p = GetFarMemory(c.request);
        EXPECT_EQ(2000000 - HeapBudgetLeft(), c.charged) << "request " << c.request;
        memset(p, 0x5A, c.request);
        /* Either free function takes a block of either family. */
        FreeMemory(p);
        EXPECT_EQ(HeapBudgetLeft(), 2000000);
    }
}

TEST_F(Memory, ResizeKeepsContentsAndChargesTheDifference)
{
    SetHeapBudget(200000);
    char *p = (char *)ResizeMemory(nullptr, 100);
    EXPECT_EQ(200000 - HeapBudgetLeft(), 100);
    for (int i = 0; i < 100; i++)
        p[i] = (char)i;
    p = (char *)ResizeMemory(p, 5000);
    EXPECT_EQ(200000 - HeapBudgetLeft(), 8192);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(p[i], (char)i);
    p = (char *)ResizeFarMemory(p, 100000);
    EXPECT_EQ(200000 - HeapBudgetLeft(), 102400);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(p[i], (char)i);
    p = (char *)ResizeFarMemory(p, 10);
    EXPECT_EQ(200000 - HeapBudgetLeft(), 10);
    EXPECT_EQ(p[9], (char)9);
    FreeFarMemory(p);
    EXPECT_EQ(HeapBudgetLeft(), 200000);
    FreeMemory(nullptr);
    FreeFarMemory(nullptr);
    EXPECT_EQ(HeapBudgetLeft(), 200000);
}

TEST_F(Memory, BudgetExactlyMetSucceeds)
{
    SetHeapBudget(4096);
    void *p = GetMemory(1024);
    EXPECT_EQ(HeapBudgetLeft(), 0);
    FreeMemory(p);
}

/* A near block cannot exceed 16 bits once rounded, however much is free. */
TEST_F(Memory, NearRequestAbove61440IsRefused)
{
    EXPECT_EXIT({ MessagesToStderr(); GetMemory(61441); },
                ::testing::ExitedWithCode(5),
                "\nProgram Error: \\*\\*\\* out of memory \\(cannot allocate "
                "65536 bytes\\) \\*\\*\\*\n");
    EXPECT_EXIT({ MessagesToStderr(); GetMemory(200000); },
                ::testing::ExitedWithCode(5),
                "cannot allocate 200704 bytes");
    EXPECT_EXIT({ MessagesToStderr(); ResizeMemory(nullptr, 70000); },
                ::testing::ExitedWithCode(5),
                "out of memory \\(cannot reallocate 73728 bytes\\)");
}

TEST_F(Memory, RefusedRequestsEndTheProgramWithTheRoundedSize)
{
    EXPECT_EXIT({ MessagesToStderr(); SetHeapBudget(4095); GetMemory(1024); },
                ::testing::ExitedWithCode(5),
                "\nProgram Error: \\*\\*\\* out of memory \\(cannot allocate "
                "4096 bytes\\) \\*\\*\\*\n");
    EXPECT_EXIT({ MessagesToStderr(); SetHeapBudget(70000); GetFarMemory(70000); },
                ::testing::ExitedWithCode(5),
                "\nProgram Error: \\*\\*\\* out of memory \\(cannot allocate "
                "73728 far bytes\\) \\*\\*\\*\n");
    EXPECT_EXIT({
                    MessagesToStderr();
                    SetHeapBudget(10000);
                    void *p = GetMemory(100);
                    ResizeMemory(p, 20000);
                },
                ::testing::ExitedWithCode(5),
                "out of memory \\(cannot reallocate 20480 bytes\\)");
    EXPECT_EXIT({
                    MessagesToStderr();
                    SetHeapBudget(10000);
                    void *p = GetFarMemory(100);
                    ResizeFarMemory(p, 100000);
                },
                ::testing::ExitedWithCode(5),
                "out of memory \\(cannot reallocate 102400 far bytes\\)");
}

/* Shrinking never needs more heap, so it works even with none left. */
TEST_F(Memory, ShrinkingWorksWithAnEmptyBudget)
{
    SetHeapBudget(8192);
    void *p = GetMemory(8000);
    EXPECT_EQ(HeapBudgetLeft(), 0);
    p = ResizeMemory(p, 10);
    EXPECT_EQ(HeapBudgetLeft(), 8182);
    FreeMemory(p);
}

/*
 * Swapping writes every level array out and reads the declared ones back
 * into new blocks.  A resize of a declared array that needs swapping first
 * must go on with the array's new block, not the freed old one.
 */
class ResizeLevelArray : public Memory {
protected:
    int16_t saved_swap_always = SwapAlways;
    void SetUp() override
    {
        Memory::SetUp();
        SwapAlways = 0;
        InitSwap();
        ForgetLevelData();
        NumThings = 400;
        Things = (Thing *)GetFarMemory(400 * sizeof(Thing));
        for (int i = 0; i < 400; i++)
            Things[i] = Thing{(int16_t)i, (int16_t)-i, 90, 3004, 7};
        NumLineDefs = 600;
        LineDefs = (LineDef *)GetFarMemory(600 * sizeof(LineDef));
        memset(LineDefs, 0, 600 * sizeof(LineDef));
        ObjectsNeeded(KIND_THING, 0);
    }
    void TearDown() override
    {
        SwapAlways = saved_swap_always;
        SetHeapBudget(-1);
        ForgetLevelData();
        Memory::TearDown();
    }
    void ExpectThingsKept(void)
    {
        for (int i = 0; i < 400; i++) {
            ASSERT_EQ(Things[i].x, i);
            ASSERT_EQ(Things[i].y, -i);
            ASSERT_EQ(Things[i].type, 3004);
        }
    }
};

TEST_F(ResizeLevelArray, AfterTheHeapRefused)
{
    /* Growing from 4096 to 8192 bytes needs 4096 more than the heap has;
       swapping the LineDefs out gives it room. */
    SetHeapBudget(2048);
    Things = (Thing *)ResizeFarMemory(Things, 800 * sizeof(Thing));
    NumThings = 800;
    ExpectThingsKept();
    EXPECT_EQ(LineDefs, nullptr);   /* swapped out, not declared */
}

TEST_F(ResizeLevelArray, WithEverythingSwappedAtEveryAllocation)
{
    SwapAlways = 1;
    Things = (Thing *)ResizeFarMemory(Things, 800 * sizeof(Thing));
    NumThings = 800;
    ExpectThingsKept();
}

TEST_F(ResizeLevelArray, UndeclaredArrayIsABug)
{
    ObjectsNeeded(0);
    SetHeapBudget(0);
    EXPECT_EXIT(
        {
            MessagesToStderr();
            ResizeFarMemory(Things, 800 * sizeof(Thing));
        },
        ::testing::ExitedWithCode(5), "BUG: a level array was resized");
}

/*
 * A full heap with level arrays in it: the request swaps every array out,
 * brings back the declared one and then succeeds.
 */
TEST_F(ResizeLevelArray, NewBlockAfterSwappingOut)
{
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (int i = 0; i < 600; i++)
        LineDefs[i].start_vertex = (int16_t)i;
    /* Things (4096) and LineDefs (12288) are charged; room for 4096 more. */
    SetHeapBudget(4096);
    void *p = GetFarMemory(8000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Things, nullptr);
    ASSERT_NE(LineDefs, nullptr);
    for (int i = 0; i < 600; i++)
        ASSERT_EQ(LineDefs[i].start_vertex, i);
    EXPECT_EQ(HeapBudgetLeft(), 0);     /* the Things gave back their 4096 */
    FreeFarMemory(p);
}
