/*
 * pngfile.h -- screenshots and exported pictures read back: 8-bit indexed
 * PNG files, as the headless screen and the picture export write them.
 */
#ifndef ZAL_PNGFILE_H
#define ZAL_PNGFILE_H

#include <cstdint>
#include <string>
#include <vector>

/* A decoded indexed PNG (in the 16-colour mode, indices are colours). */
struct PngImage {
    int width = 0, height = 0;
    std::vector<uint32_t> palette;      /* 0xRRGGBB */
    std::vector<uint8_t> pixels;        /* palette indices, row by row */
    /* The index at (x, y); -1 outside the picture. */
    int At(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= width || y >= height)
                   ? -1 : pixels[(size_t)y * width + x];
    }
};

/* Reads an 8-bit palette PNG; false when the file is missing, unreadable
   or of another kind. */
bool ReadIndexedPng(const std::string &path, PngImage *img);

#endif
