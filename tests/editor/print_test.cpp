/*
 * print_test.cpp -- the File menu's Print: the picture's size (the map
 * fitted to 4096 pixels at the smallest scale that fits), black margins
 * with no menu bar, grid or pointer, the map's lines at the Vertices'
 * places in the mode's colours, and a map spanning the whole 16-bit range.
 */
#include "editor/loop_helpers.h"
#include "objects/fixture.h"

#include <unistd.h>

namespace {

struct Extent {
    int x0 = 32767, y0 = 32767, x1 = -32768, y1 = -32768;
};

Extent VertexExtent()
{
    Extent e;
    ObjectsNeeded(KIND_VERTEX, 0);
    for (int16_t v = 0; v < NumVertexes; v++) {
        e.x0 = std::min(e.x0, (int)Vertexes[v].x);
        e.x1 = std::max(e.x1, (int)Vertexes[v].x);
        e.y0 = std::min(e.y0, (int)Vertexes[v].y);
        e.y1 = std::max(e.y1, (int)Vertexes[v].y);
    }
    return e;
}

/* The smallest scale at which the extent and 8-pixel margins fit. */
int FitScale(const Extent &e)
{
    int s = 1;
    while ((e.x1 - e.x0) / s + 17 > 4096 || (e.y1 - e.y0) / s + 17 > 4096)
        s++;
    return s;
}

/* Every Vertex a LineDef ends at lies on a lit pixel; the margins are black. */
void ExpectMapDrawn(const PngImage &img, const Extent &e, int s, int margin)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    int unlit = 0;
    for (int16_t l = 0; l < NumLineDefs; l++)
        for (int16_t v : {LineDefs[l].start_vertex, LineDefs[l].end_vertex}) {
            int px = (Vertexes[v].x - e.x0) / s + margin;
            int py = (e.y1 - Vertexes[v].y) / s + margin;
            unlit += img.At(px, py) <= 0;
        }
    EXPECT_EQ(unlit, 0);
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++)
            if (x < margin || y < margin || x >= img.width - margin
                || y >= img.height - margin) {
                ASSERT_EQ(img.At(x, y), 0) << x << ", " << y;
            }
}

}  // namespace

TEST_F(EditorSession, PrintWritesTheWholeMapInTheModesColours)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ReadLevelData(1, 1);
    Extent e = VertexExtent();
    int s = FitScale(e);
    /* With a grid on and the info bar shown, from the File menu; the
       proposed name is E1M1.PNG. */
    Run("key l\nkey g\nkey Alt+F\nkey p\nkey Enter\nkey Enter\n"
        "key v\nkey Alt+F\nkey p\ntype V.PNG\nkey Enter\nkey Enter\nkey Esc\n");
    PngImage img, vimg;
    ASSERT_TRUE(ReadIndexedPng(dir + "/E1M1.PNG", &img));
    ASSERT_TRUE(ReadIndexedPng(dir + "/V.PNG", &vimg));
    EXPECT_EQ(img.width, (e.x1 - e.x0) / s + 17);
    EXPECT_EQ(img.height, (e.y1 - e.y0) / s + 17);
    ExpectMapDrawn(img, e, s, 8);
    /* The 16 colours: the picture has the screen's palette, and the
       Vertices mode draws its crosses where LineDefs mode has none. */
    ASSERT_GE(img.palette.size(), 16u);
    EXPECT_EQ(img.palette[0], 0u);
    int lit = 0, vlit = 0;
    for (size_t i = 0; i < img.pixels.size(); i++) {
        lit += img.pixels[i] != 0;
        vlit += vimg.pixels[i] != 0;
    }
    EXPECT_GT(vlit, lit);
    ASSERT_EQ(chdir(cwd), 0);
}

/* A map across the whole 16-bit range: scale 16, the margins shrunk where
   the view's origin would leave 16 bits. */
TEST_F(EditorSession, PrintFitsTheWidestMapInto4096Pixels)
{
    ClearLevel();
    int s = AddSector();
    AddSquare(-32768, -32768, 65535, s);
    Extent e = VertexExtent();
    ASSERT_EQ(e.x1 - e.x0, 65535);
    std::string file = dir + "/WIDE.PNG";
    /* The notice saying where the picture went waits for a key. */
    SysEventsFromText("key Enter\n");
    ASSERT_EQ(PrintMap(KIND_LINEDEF, file.c_str()), 1);
    PngImage img;
    ASSERT_TRUE(ReadIndexedPng(file, &img));
    EXPECT_LE(img.width, 4096);
    EXPECT_LE(img.height, 4096);
    EXPECT_EQ(img.width, 65535 / 16 + 1);
    EXPECT_EQ(img.height, 65535 / 16 + 1);
    ExpectMapDrawn(img, e, 16, 0);
}
