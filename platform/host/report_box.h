// A report that waits for the user, drawn over the picture in the host's own
// letters: a dark box in the middle of the frame with the report's lines (cut
// at spaces to fit) and its last line, what the user is asked to press, in a
// colour of its own. Backends draw it as filled rectangles.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

struct ReportRect {
    i32 x, y, w, h;
    u32 colour; // 0xAARRGGBB
};

// The rectangles of the box over a frame of the given size: first the box and
// its border, then every lit dot of the letters. Nothing for an empty text or
// a frame too small for one letter.
std::vector<ReportRect> ReportBoxRects(const std::string &text, u32 frameWidth, u32 frameHeight);

// The report's lines as the box shows them, each at most `columns` letters.
std::vector<std::string> ReportBoxLines(const std::string &text, u32 columns);
