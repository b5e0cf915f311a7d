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
 * builds them; it takes about a minute for all 36, so its results are kept
 * here and the fast builder is checked against them.
 */
const uint64_t Expected[36] = {
    0xb404193d8b346d6aULL, 0x1ea00c084148e3e6ULL, 0x293d277453cca2f3ULL,
    0x432138a4ee04ee9aULL, 0xa09e0a9de0414dd9ULL, 0xcd558a86e31bed33ULL,
    0x520cf336adc3124eULL, 0x7438af4ade3e11a2ULL, 0xced7414544a19c93ULL,
    0xb2a7c17f15872b84ULL, 0x77438ae43166096eULL, 0xd0890f9a21223403ULL,
    0xd91e611bb0f4e389ULL, 0x601765d4a0ac8769ULL, 0x8bbc242417fe87caULL,
    0x66e1b283f3f69e40ULL, 0xb076963772231a32ULL, 0x3ad761dbd01240fcULL,
    0xa6bffca21b5b4133ULL, 0x6a8f4e33cded7355ULL, 0x15b40cb51ac78837ULL,
    0x8238b543ef9ca66cULL, 0xdc9c90e1c482d2e8ULL, 0xaaeace60ea018cebULL,
    0x16d10eef63b5711aULL, 0x966f7894a6829937ULL, 0x89c1f6a9d03ddf99ULL,
    0x575f3364bd42307cULL, 0x48e2944c4395582aULL, 0x4a0d1f50fda975a7ULL,
    0x355be6c96d851c7aULL, 0xa34431ac4e1f4c27ULL, 0x93d92dd371b99790ULL,
    0xd766c44152fcc1b4ULL, 0x39ef2c7e41a9d9e8ULL, 0x5c0d1bb6e3410766ULL
};

TEST_F(FreedoomNodes, EveryLevelBuildsAndValidates)
{
    for (int e = 1; e <= 4; e++)
        for (int m = 1; m <= 9; m++) {
            SCOPED_TRACE("E" + std::to_string(e) + "M" + std::to_string(m));
            ReadLevelData((int16_t)e, (int16_t)m);
            int16_t before = NumVertexes;
            Node *root = RunBuild();
            ASSERT_NE(root, nullptr) << NodesFailure.reason;
            EXPECT_EQ(Validate(root, before), "");
            EXPECT_EQ(Fingerprint(Entries(root)), Expected[(e - 1) * 9 + m - 1]);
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
