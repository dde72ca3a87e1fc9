// The names of the keys by scan code in the chosen language, for the controls
// screen.
#pragma once
#include "engine/core/qtypes.h"

// Fills the table for the language (0 English, 1 French, 2 German, 3 Italian;
// others get language 0's names); reads module 1 if it is not read yet.
void InitKeyNames(u8 language);
// "" before InitKeyNames.
const char *KeyName(u8 scan);
