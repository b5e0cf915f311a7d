/*
 * pictures.cpp -- fuzz target: flats, pictures and wall textures drawn
 * from the input's lumps (the input the main WAD, or a patch over a small
 * main WAD that has a palette, TEXTURE1, PNAMES, a patch, flats and a
 * sprite): each of its entries as a flat and as a picture, and the wall
 * textures of the master directory's TEXTURE1 and TEXTURE2.
 */
#include "fuzz/fuzz.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "textures/textures.h"
#include "wad/wads.h"

namespace {

struct Input {
    const uint8_t *data;
    size_t size;
    const char *file;
};

void Draw(void *arg)
{
    const Input *in = (const Input *)arg;
    if (IsMainWad(in->data, in->size)) {
        OpenMainWad(in->file);
    } else {
        OpenMainWad(SmallMainWad());
        OpenPatchWad(in->file);
    }
    ClearScreen();
    std::vector<std::string> names = InputEntryNames(in->data, in->size, 8);
    names.push_back("TROOA1");
    for (const std::string &name : names) {
        DisplayFloorTexture(10, 10, 73, 73, name.c_str());
        DisplayPic(100, 10, 355, 137, name.c_str());
        /* Off the screen's left and top edges. */
        DisplayPic(-40, -40, 100, 100, name.c_str());
    }
    ReadWTextureNames();
    for (int16_t i = 0; i < NumWTexture && i < 8; i++)
        DisplayWallTexture(300, 200, 555, 327, WTexture[i]);
    DisplayWallTexture(300, 200, 555, 327, "STARTAN3");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    Input in = { data, size, FuzzInputFile(data, size) };
    FuzzRun(Draw, &in);
    return 0;
}
