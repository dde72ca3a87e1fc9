// The report box's layout: lines cut to the frame's width, letters scaled with
// the frame so that they stay readable from 320 to 1600 pixels across.
#include "platform/host/report_box.h"
#include "platform/host/host_alphabet.h"

namespace {

// Turns a report's text into coloured rectangles in frame pixels. ReportBoxRects picks a letter
// scale, derives the columns that fit and has ReportBoxLines filter and wrap the text, then
// centres a box around the result. Rectangles come in painting order, background first, so later
// ones must be drawn over earlier ones.
constexpr u32 CELL_WIDTH = ALPHABET_WIDTH + 1, CELL_HEIGHT = ALPHABET_HEIGHT + 3;
constexpr u32 MARGIN_CELLS = 2;
constexpr u32 BOX = 0xFF101020, BORDER = 0xFFC0C0C0, INK = 0xFFFFFFFF, ASK = 0xFFFFE040;

// Whole words while they fit; a word longer than a line is cut.
void AddWrapped(const std::string &line, u32 columns, std::vector<std::string> *out) {
    std::string rest = line;
    while (rest.size() > columns) {
        // The search includes the position just past a full line: with 5 columns, "hello world"
        // cuts at the space at 5 and gives "hello", "world". A space at 0 would yield an empty
        // line, so the text is cut at full width instead.
        size_t cut = rest.rfind(' ', columns);
        if (cut == std::string::npos || cut == 0) cut = columns;
        out->push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    out->push_back(rest);
}

} // namespace

std::vector<std::string> ReportBoxLines(const std::string &text, u32 columns) {
    std::vector<std::string> lines;
    // With no columns AddWrapped would cut nothing off and loop forever.
    if (columns == 0) return lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            // An empty line is kept as a blank row; only those at the end are removed below.
            AddWrapped(line, columns, &lines);
            line.clear();
        } else if (c == '\t') {
            line += ' ';
        } else if ((u8)c >= ALPHABET_FIRST && (u8)c <= ALPHABET_LAST) {
            line += c;
        }
    }
    if (!line.empty()) AddWrapped(line, columns, &lines);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::vector<ReportRect> ReportBoxRects(const std::string &text, u32 frameWidth, u32 frameHeight) {
    std::vector<ReportRect> rects;
    // Whole steps keep dots square: 639 pixels give 1, 640 give 2, 1600 give 5.
    const u32 scale = frameWidth >= 640 ? frameWidth / 320 : 1;
    const u32 cellW = CELL_WIDTH * scale, cellH = CELL_HEIGHT * scale;
    // Guarantees at least one column and one row, so the unsigned subtractions below cannot wrap.
    if (frameWidth < cellW * (2 * MARGIN_CELLS + 1) || frameHeight < cellH * 3) return rects;
    const u32 columns = frameWidth / cellW - 2 * MARGIN_CELLS;
    std::vector<std::string> lines = ReportBoxLines(text, columns);
    const u32 rows = frameHeight / cellH - 2;
    if (lines.empty()) return rects;
    // A report too long for the frame keeps its beginning and its last line.
    if (lines.size() > rows) {
        // Copied before the resize destroys it; with a single row only this line remains.
        const std::string last = lines.back();
        lines.resize(rows - 1);
        lines.push_back(last);
    }
    u32 widest = 0;
    for (const std::string &l : lines) widest = l.size() > widest ? (u32)l.size() : widest;
    // One spare cell at each side, and half a cell above and below the lines.
    const i32 boxW = (i32)((widest + 2) * cellW), boxH = (i32)((lines.size() + 1) * cellH);
    const i32 x0 = ((i32)frameWidth - boxW) / 2, y0 = ((i32)frameHeight - boxH) / 2;
    const i32 s = (i32)scale;
    rects.push_back({x0, y0, boxW, boxH, BOX});
    rects.push_back({x0, y0, boxW, s, BORDER});
    rects.push_back({x0, y0 + boxH - s, boxW, s, BORDER});
    rects.push_back({x0, y0, s, boxH, BORDER});
    rects.push_back({x0 + boxW - s, y0, s, boxH, BORDER});
    for (size_t row = 0; row < lines.size(); ++row) {
        // A lone line is the report itself, so it stays in INK.
        const u32 colour = row + 1 == lines.size() && lines.size() > 1 ? ASK : INK;
        const i32 top = y0 + (i32)(cellH / 2 + row * cellH + scale);
        for (size_t k = 0; k < lines[row].size(); ++k) {
            const u8 *glyph = AlphabetRows((u8)lines[row][k]);
            const i32 left = x0 + (i32)(cellW + k * cellW);
            for (u32 y = 0; y < ALPHABET_HEIGHT; ++y)
                for (u32 x = 0; x < ALPHABET_WIDTH; ++x)
                    if (glyph[y] >> (ALPHABET_WIDTH - 1 - x) & 1)
                        rects.push_back({left + (i32)x * s, top + (i32)y * s, s, s, colour});
        }
    }
    return rects;
}
