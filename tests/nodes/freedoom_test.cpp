/*
 * freedoom_test.cpp -- every level of Freedoom's first IWAD built and
 * validated, its entries compared with those the plain builder made.
 */
#include "nodetest.h"
#include "reference.h"
#include "support/testutil.h"

namespace {

class FreedoomNodes : public ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        OpenTestScreen();
        static bool opened = false;
        if (!opened) {
            OpenMainWad(FreedoomWad());
            opened = true;
        }
    }
};

/* FNV-1a over the four entries, each preceded by its length. */
uint64_t Fingerprint(const BuiltEntries &e)
{
    uint64_t h = 1469598103934665603ULL;
    for (const std::string *s : {&e.segs, &e.ssectors, &e.nodes, &e.vertexes}) {
        std::string bytes = std::to_string(s->size()) + ":" + *s;
        for (unsigned char c : bytes)
            h = (h ^ c) * 1099511628211ULL;
    }
    return h;
}

/*
 * The fingerprints of E1M1 .. E4M9 as the plain builder (reference.cpp)
 * builds them from the Freedoom release kPinnedFreedoom1; it takes about a
 * minute for all 36, so its results are kept here and the fast builder is
 * checked against them.  Another release has other maps: its levels are
 * built and validated, and the small ones compared with the plain builder
 * below.
 */
const uint64_t Expected[36] = {
    0x49e73268d8a69414ULL, 0x3ad61757cc972a3aULL, 0x11ef693199887060ULL,
    0x53ba3d7695931261ULL, 0xb6028e9422a8fdc1ULL, 0x59572818ed2013e6ULL,
    0x047b503002219c9fULL, 0x2a6896952ebe5bdbULL, 0x412bd8830de63d19ULL,
    0xfe2f0fed2667fe77ULL, 0x15170bb0ceb6d616ULL, 0x5c575c8c17cd0c57ULL,
    0x817f7505b5d331cdULL, 0xb4b12fd0165f5972ULL, 0xa04c7039cffda783ULL,
    0xa3c4cbcdbc510063ULL, 0xbc19917f6f29ae23ULL, 0xf41b4ce4ce418930ULL,
    0x52d39051026646b4ULL, 0xa0feceef5179eb99ULL, 0x97ae3eaa09f0357eULL,
    0x1baca63c6e70c14eULL, 0xea40f2e1ac971765ULL, 0xa65398ddd54b810aULL,
    0x877c9f92c0849c7cULL, 0x5e2e2eb8292f17b0ULL, 0x87eaaecd318fa6fcULL,
    0x11827e2faa17df5aULL, 0x0e938a033b122101ULL, 0x79dac1b14069abbcULL,
    0xf7933d79c4260536ULL, 0x564edb56e83ab552ULL, 0xc0a32a9d92a75dddULL,
    0xa001bb1f2c5a6c86ULL, 0x50575bfc4f1beb43ULL, 0x89c0a55a63a6cbdaULL
};

TEST_F(FreedoomNodes, EveryLevelBuildsAndValidates)
{
    bool pinned = FileHash(FreedoomWad()) == kPinnedFreedoom1;
    if (!pinned)
        printf("another Freedoom release: the levels are built and "
               "validated, not compared with the pinned fingerprints\n");
    for (int e = 1; e <= 4; e++)
        for (int m = 1; m <= 9; m++) {
            SCOPED_TRACE("E" + std::to_string(e) + "M" + std::to_string(m));
            ReadLevelData((int16_t)e, (int16_t)m);
            int16_t before = NumVertexes;
            Node *root = RunBuild();
            ASSERT_NE(root, nullptr) << NodesFailure.reason;
            EXPECT_EQ(Validate(root, before), "");
            if (pinned) {
                EXPECT_EQ(Fingerprint(Entries(root)),
                          Expected[(e - 1) * 9 + m - 1]);
            }
            ForgetBuild(root, before);
            ForgetLevelData();
        }
}

/* Small levels compared with the plain builder itself, whole. */
TEST_F(FreedoomNodes, SmallLevelsMatchThePlainBuilder)
{
    for (auto [e, m] : {std::pair{2, 8}, std::pair{3, 8}, std::pair{3, 2}}) {
        SCOPED_TRACE("E" + std::to_string(e) + "M" + std::to_string(m));
        ReadLevelData((int16_t)e, (int16_t)m);
        int16_t before = NumVertexes;
        ReferenceBuild ref = BuildReference();
        ASSERT_EQ(NumVertexes, before);
        Node *root = RunBuild();
        ASSERT_NE(root, nullptr) << NodesFailure.reason;
        BuiltEntries got = Entries(root);
        EXPECT_EQ(got.segs, ref.segs);
        EXPECT_EQ(got.ssectors, ref.ssectors);
        EXPECT_EQ(got.nodes, ref.nodes);
        EXPECT_EQ(got.vertexes, ref.vertexes);
        ForgetBuild(root, before);
        ForgetLevelData();
    }
}

} // namespace
