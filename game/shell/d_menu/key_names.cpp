// Key names: every key starts as module 1's unnamed-key text; each language
// then names the keys its keyboard prints (code-page-437 letters where needed).
#include "game/shell/d_menu/key_names.h"
#include <cstdio>
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/message_texts.h"

namespace {

// The names are borrowed pointers, to string literals or to the unnamed text beside them, so
// nothing here is freed.
struct KeyNamesState {
    const char *names[256];
    char unnamed[32];  // kept apart: module 1 may be freed before the names
};
KeyNamesState K;

struct Named {
    u8 scan;
    const char *name;
};

// The base for every language; the other tables list just the keys that differ from it.
const Named ENGLISH[] = {
    {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"},
    {11, "0"}, {12, "-"}, {13, "="}, {14, "BACKSPACE"}, {15, "TAB"}, {16, "Q"}, {17, "W"},
    {18, "E"}, {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"}, {24, "O"}, {25, "P"},
    {26, "["}, {27, "]"}, {28, "RETURN"}, {29, "CTRL"}, {30, "A"}, {31, "S"}, {32, "D"},
    {33, "F"}, {34, "G"}, {35, "H"}, {36, "J"}, {37, "K"}, {38, "L"}, {39, ";"}, {40, "'"},
    {42, "SHIFT LEFT"}, {43, "#"}, {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"},
    {49, "N"}, {50, "M"}, {51, "<"}, {52, ">"}, {54, "SHIFT RIGHT"}, {56, "ALT"},
    {58, "CAPSLOCK"},
};
// The literal is split after \x82 because a hex escape would otherwise take the following e as
// another digit.
const Named FRENCH[] = {
    {12, ")"}, {16, "A"}, {30, "Q"}, {17, "Z"}, {44, "W"}, {39, "M"}, {43, "*"}, {50, "?"},
    {51, ";"}, {52, ":"}, {42, "SHIFT"}, {54, "SHIFT"}, {28, "Entr\x82" "e"},
};
const Named GERMAN[] = {
    {21, "Z"}, {44, "Y"}, {27, "+"}, {51, ","}, {52, "."}, {12, "?"}, {42, "SHIFT"},
    {54, "SHIFT"}, {13, "'"}, {26, "\x9a"}, {39, "\x99"}, {40, "\x8e"},
};
const Named ITALIAN[] = {
    {12, "'"}, {27, "+"}, {51, ","}, {52, "."}, {42, "SHIFT SX"}, {54, "SHIFT DX"},
    {28, "INVIO"}, {13, "\x8d"}, {43, "\x97"}, {26, "\x8a"}, {39, "\x95"}, {40, "\x85"},
};

template <size_t N>
void Apply(const Named (&table)[N]) {
    // A scan code is a u8, so it cannot index past the 256 names. Later tables overwrite earlier
    // entries.
    for (const Named &n : table) K.names[n.scan] = n.name;
}

} // namespace

// The texts must be read before the unnamed-key text is copied, and the English names go in before
// a language's own.
void InitKeyNames(u8 language) {
    EnsureFrontTexts();
    snprintf(K.unnamed, sizeof K.unnamed, "%s", ClassText(FT_UNNAMED_KEY));
    // Resetting all names first means a second call leaves nothing of the previous language.
    for (const char *&name : K.names) name = K.unnamed;
    Apply(ENGLISH);
    if (language == 1) Apply(FRENCH);
    if (language == 2) Apply(GERMAN);
    if (language == 3) Apply(ITALIAN);
}

const char *KeyName(u8 scan) {
    // K starts zeroed, so a null entry means the table has not been filled.
    return K.names[scan] ? K.names[scan] : "";
}
