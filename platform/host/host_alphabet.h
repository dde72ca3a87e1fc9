// The host's own letters: a hand-drawn 5 x 7 alphabet for the printable codes,
// which the window uses to show a report when no font of the game's can be
// trusted, and from which the data generator makes the data set's fonts.
#pragma once
#include "engine/core/qtypes.h"

// Codes 32..126, seven rows of five bits each (bit 4 the leftmost column);
// other codes give an empty glyph.
constexpr u8 ALPHABET_FIRST = 32, ALPHABET_LAST = 126;
constexpr u16 ALPHABET_WIDTH = 5, ALPHABET_HEIGHT = 7;
const u8 *AlphabetRows(u8 code);
