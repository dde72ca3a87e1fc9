// The captions of the picture screens, from the message texts: the session's
// name, the settings' captions and distances. Settings outside their range
// take the nearest caption.
#pragma once
#include "engine/core/qtypes.h"

// Practice (free practice with the settings' flag 0x10), qualifying or race.
const char *SessionNameText();
const char *DifficultyText(i32 difficulty);
const char *GameTypeText(i32 gameType);
// True when the chosen language shows kilometres.
bool LanguageShowsKilometres();
// "%.2f %s": centimetres as kilometres or as miles, by the language; out holds
// 32 bytes.
void FormatDistance(char *out, i32 value);
