// Opening and closing the 2D layer, its settings file and the key labels.
#include "engine/display2d/layer2d.h"
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/font.h"
#include "engine/display2d/port.h"
#include "engine/display2d/sprite.h"
#include "engine/display2d/sprite_port.h"

i32 MinimumChar = 32;
i32 DefaultChar = 0;
u16 TextFlags = 0;
const char *KeyNames[256];

namespace {

// Labels of the keys that give a character; every other key has "{".
struct KeyLabel {
    u8 scan;
    const char *label;
};
constexpr KeyLabel KEY_LABELS[] = {
    {2, "1"},  {3, "2"},  {4, "3"},  {5, "4"},  {6, "5"},          {7, "6"},  {8, "7"},
    {9, "8"},  {10, "9"}, {11, "0"}, {12, "-"}, {16, "Q"},         {17, "W"}, {18, "E"},
    {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"},         {24, "O"}, {25, "P"},
    {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"},         {35, "H"}, {36, "J"},
    {37, "K"}, {38, "L"}, {44, "Z"}, {45, "X"}, {46, "C"},         {47, "V"}, {48, "B"},
    {49, "N"}, {50, "M"}, {51, "<"}, {52, ">"}, {57, "SPACE BAR"}, {74, "-"},
};

void FillKeyNames() {
    for (const char *&name : KeyNames) name = "{";
    for (const KeyLabel &k : KEY_LABELS) KeyNames[k.scan] = k.label;
}

// The library registry hands its close routine one word.
void Close2dLibrary(u16) {
    Close2d();
}

// The update routine of port type 1 takes the sprite-port number.
void UpdateSpritePortOwner(u16 owner) {
    UpdateSpritePort(owner);
}

} // namespace

i16 Reset2dSettings() {
    MinimumChar = 32;
    TextFlags = 0;
    DefaultChar = 0;
    return 0;
}

i16 Read2dSettings(const char *file) {
    if (!file || !FileExists(file)) return -1;
    u16 handle = FileOpen(file, "rt");
    if (handle == NO_HANDLE) return -1;
    char line[256];
    while (FileReadLine(handle, line, FRL_CONFIG, sizeof line) == 0) {
        u32 value;
        if (ParseConfigInt(line, "DefaultChar", &value) == 0) DefaultChar = (i32)value;
        if (ParseConfigInt(line, "MinimumChar", &value) == 0) MinimumChar = (i32)value;
    }
    FileClose(handle);
    return 0;
}

// A second open keeps the layer as it is: its sprites, ports and loaded fonts
// belong to whoever opened it first.
i16 Open2d(const char *settingsFile) {
    if (SystemFlags & SF_2D_OPEN) return 0;
    SystemFlags |= SF_2D_OPEN;
    Reset2dSettings();
    if (settingsFile) Read2dSettings(settingsFile);
    SetPortTypeRoutine(UpdateSpritePortOwner, PORT_SPRITE);

    SpriteList = (Sprite *)QMalloc(MAXSPRITES * sizeof(Sprite), "Sprite list.");
    if (SpriteList) {
        for (u16 i = 0; i < MAXSPRITES; ++i) {
            SpriteList[i] = Sprite{};
            SpriteList[i].Flags = SPF_FREE;
            SpriteList[i].Palette = 0xFFFF;
        }
    }
    ClearSpritePortHandles();
    OpenFontTable();
    RegisterLibrary(Close2dLibrary, "2d", 0);
    FillKeyNames();
    CurrentSpritePortHandle = NO_HANDLE;
    CurrentSpritePort = nullptr;
    return 0;
}

i16 Close2d() {
    if (!(SystemFlags & SF_2D_OPEN)) {
        ErrorMessage("Trying to close 2d when it isn't open.", "", ERR_MINOR, EC_TABLES);
        return -1;
    }
    UnregisterLibrary(Close2dLibrary);
    for (u16 h = 0; h < MAXSPRITEPORTS; ++h)
        if (SpritePorts[h]) CloseSpritePort(h);
    FreeAllSprites();
    CloseFontTable();
    if (SpriteList) QFree(SpriteList);
    SpriteList = nullptr;
    CurrentSpritePortHandle = NO_HANDLE;
    CurrentSpritePort = nullptr;
    // No sprite port is left for the routine to update.
    SetPortTypeRoutine(nullptr, PORT_SPRITE);
    SystemFlags &= ~SF_2D_OPEN;
    return 0;
}
