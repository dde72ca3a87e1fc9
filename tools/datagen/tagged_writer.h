// The tools' side of tagged data files: numbers packed as the engine's
// UnpackNumbers reads them, and whole files of text lines and packed rows
// written through the engine's own scrambler.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

// The count byte, then runs of values of one type, each run headed by its type
// in the low four bits and its length (1..15) in the high four; every value
// takes the narrowest type that holds it (signed or unsigned byte, then word,
// then 32 bits). At most 255 values; more give "".
std::string PackNumbers(const std::vector<i32> &values);

// A tagged file being built: FILE_TAG_PLAIN or FILE_TAG_KEYED, and its lines.
struct TaggedText {
    u32 tag;
    std::vector<std::string> lines; // text, or the bytes of a packed row
};
void AddTaggedLine(TaggedText &file, const std::string &text);
void AddTaggedRow(TaggedText &file, const std::vector<i32> &values);
// Writes it; false when the file cannot be made or a line is longer than a
// tagged line buffer holds.
bool WriteTaggedText(const std::string &path, const TaggedText &file);
