// The picture slides shown before and after the race event: full-screen 8-bit
// pictures in the game palette, each with its caption.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

struct SlidePicture {
    const char *name; // below the data directory
    const char *caption;
    // The caption in the bottom right corner, clear of the text the game
    // writes over the picture from the top left, else in the middle.
    bool captionInCorner = false;
};
constexpr u16 SLIDE_WIDTH = 640, SLIDE_HEIGHT = 480;
const std::vector<SlidePicture> &SlidePictures();
// The slide's pixels, one byte each, rows top down.
std::vector<u8> SlidePixels(u32 slide);
bool WriteSlidePictures(const std::string &directory);
