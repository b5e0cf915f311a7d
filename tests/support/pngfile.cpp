/*
 * pngfile.cpp -- reading indexed PNG files back in the tests.
 */
#include "support/pngfile.h"

#include <png.h>

#include <cstdio>

// Decodes a palette PNG through libpng straight into the caller's picture. The header is read
// first and *img is touched only when colour type and depth fit, so a PNG of another kind gives
// false and leaves *img as it was.
bool ReadIndexedPng(const std::string &path, PngImage *img)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                             nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so damage found in the header or halfway down
    // the rows ends in this one clean-up; *img may then be partly filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    bool ok = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE
              && png_get_bit_depth(png, info) == 8;
    if (ok) {
        img->width = (int)png_get_image_width(png, info);
        img->height = (int)png_get_image_height(png, info);
        png_colorp pal;
        int n = 0;
        png_get_PLTE(png, info, &pal, &n);
        img->palette.clear();
        for (int i = 0; i < n; i++)
            img->palette.push_back((uint32_t)pal[i].red << 16
                                   | (uint32_t)pal[i].green << 8 | pal[i].blue);
        img->pixels.assign((size_t)img->width * img->height, 0);
        for (int y = 0; y < img->height; y++)
            png_read_row(png, &img->pixels[(size_t)y * img->width], nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return ok;
}
