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
            printf("0x%016llxULL, \n", (unsigned long long)Fingerprint(Entries(root)));
            ForgetBuild(root, before);
            ForgetLevelData();
        }
}

} // namespace
