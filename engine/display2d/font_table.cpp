// The font table: opening, sharing, making current and closing font entries.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/font_internal.h"
#include "engine/display2d/sprite_internal.h"

FontEntry *FontTable;
u16 CurrentFontId = NO_HANDLE;
i16 CurrentCharSpacing, CurrentLineSpacing;

namespace {

constexpr u16 NO_FONT_PALETTE = 0xFFFF;

bool InUse(const FontEntry &e) {
    return e.FileName[0] != 0;
}

void ClearCurrentFont() {
    CurrentFontId = NO_HANDLE;
    CurrentCharSpacing = CurrentLineSpacing = 0;
}

// The entry OpenFont and ShareFont fill: the given one or the first free one;
// NO_HANDLE when there is none.
u16 TakeEntry(u16 id) {
    if (id == NO_HANDLE) {
        for (u16 i = 0; i < MAXFONTS; ++i)
            if (!InUse(FontTable[i])) return i;
        ErrorMessage("No more fonts. Increase MAXFONTS.", "", ERR_FATAL, EC_SPRITES);
        return NO_HANDLE;
    }
    if (id >= MAXFONTS) return NO_HANDLE;
    if (InUse(FontTable[id])) {
        ErrorMessage("Font ID already used by ", FontTable[id].FileName, ERR_FATAL, EC_SPRITES);
        return NO_HANDLE;
    }
    return id;
}

} // namespace

FontEntry *LoadedFont(u16 id) {
    if (!FontTable || id >= MAXFONTS || !InUse(FontTable[id])) return nullptr;
    FontEntry *e = &FontTable[id];
    return LoadFontData(e) ? e : nullptr;
}

u16 OpenFont(const char *fileName, u16 id, u16 flags) {
    if (!FontTable || !fileName || !*fileName) return NO_HANDLE;
    if (strlen(fileName) >= FONT_NAME_BYTES) {
        ErrorMessage("Font file name too long :", fileName, ERR_SERIOUS, EC_SPRITES);
        return NO_HANDLE;
    }
    id = TakeEntry(id);
    if (id == NO_HANDLE) return NO_HANDLE;
    FontEntry &e = FontTable[id];
    strcpy(e.FileName, fileName);
    if (e.Data) {
        ErrorMessage("Font address corrupt.", "", ERR_FATAL, EC_SPRITES);
        return NO_HANDLE;
    }
    e.Data = nullptr;
    e.ColourTable = nullptr;
    e.RemapTable = nullptr;
    e.Flags = 0;
    e.GlyphOffsets = nullptr;
    e.DataSize = 0;
    e.LoadFailed = 0;
    if (flags & OF_LOAD_NOW) SetFont(id);
    return id;
}

// A free entry has nothing to draw with, and a font whose file was refused
// stays without data: both give null, and the text routines then draw nothing.
u8 *SetFont(u16 id) {
    if (!FontTable || id >= MAXFONTS || !InUse(FontTable[id])) {
        ErrorMessage("Font ID not found. Open a font first.", "", ERR_FATAL, EC_SPRITES);
        return nullptr;
    }
    FontEntry &e = FontTable[id];
    if (!LoadFontData(&e)) return nullptr;
    CurrentFontId = id;
    SetCurrentBitmapPalette(e.Palette);
    CurrentCharSpacing = (i16)e.CharSpacing;
    CurrentLineSpacing = (i16)e.LineSpacing;
    return e.Data;
}

i16 CloseFont(u16 id) {
    if (!FontTable || id >= MAXFONTS) return -1;
    FontEntry &e = FontTable[id];
    ReleaseFontData(&e);
    ReleaseBitmapPalette(e.Palette);
    e = FontEntry{};
    e.Palette = NO_FONT_PALETTE;
    if (CurrentFontId == id) ClearCurrentFont();
    return 0;
}

// The new entry shares the source's loaded file and counts one more use of its
// palette, so that either can be closed first.
u16 ShareFont(u16 sourceId, u16 id, const u8 *remapTable) {
    if (!FontTable || sourceId >= MAXFONTS || (id >= MAXFONTS && id != NO_HANDLE)) return NO_HANDLE;
    const FontEntry &source = FontTable[sourceId];
    if (!InUse(source)) return NO_HANDLE;
    id = TakeEntry(id);
    if (id == NO_HANDLE) return NO_HANDLE;
    FontEntry &e = FontTable[id];
    e = FontEntry{};
    strcpy(e.FileName, source.FileName);
    e.Data = source.Data;
    e.ColourTable = source.ColourTable;
    e.GlyphOffsets = source.GlyphOffsets;
    e.DataSize = source.DataSize;
    e.RemapTable = remapTable;
    e.Flags = remapTable ? FE_REMAP : 0;
    e.Palette = NO_FONT_PALETTE;
    if (source.Data && source.Palette != NO_FONT_PALETTE) {
        // The same colours find the same record and count one more use.
        u32 at = sizeof(FontFileHeader) +
                 (FontFileFlags(&source) & FFF_COLOUR_TABLE ? FONT_COLOUR_TABLE_BYTES : 0);
        e.Palette = AddBitmapPalette(source.Data + at, 256);
    }
    return id;
}

i16 SetFontRemap(u16 id, const u8 *table) {
    if (!FontTable || id >= MAXFONTS) return -1;
    FontEntry &e = FontTable[id];
    e.RemapTable = table;
    if (table)
        e.Flags |= FE_REMAP;
    else
        e.Flags &= ~FE_REMAP;
    return 0;
}

u16 CountFontUsers(const u8 *data) {
    if (!FontTable) return 0;
    u16 users = 0;
    for (u16 i = 0; i < MAXFONTS; ++i)
        if (FontTable[i].Data == data) ++users;
    return users;
}

// A table already there is closed first, so that no loaded font is lost.
i16 OpenFontTable() {
    if (FontTable) CloseFontTable();
    FontTable = (FontEntry *)QMalloc(MAXFONTS * sizeof(FontEntry), "Memory for fonts.");
    if (FontTable) {
        for (u16 i = 0; i < MAXFONTS; ++i) {
            FontTable[i] = FontEntry{};
            FontTable[i].Palette = NO_FONT_PALETTE;
        }
    }
    ClearCurrentFont();
    return 0;
}

void CloseFontTable() {
    if (FontTable) {
        for (u16 i = 0; i < MAXFONTS; ++i)
            if (InUse(FontTable[i]) || FontTable[i].Data) CloseFont(i);
        QFree(FontTable);
    }
    FontTable = nullptr;
    ClearCurrentFont();
}
