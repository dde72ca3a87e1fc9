// Landscapes: loading "LAND" files into the four slots, closing them, and the
// current landscape's settings. A file's size is checked against its header
// before anything is allocated, so a short or lying file costs nothing.
#include "engine/world3d/landscape.h"
#include <bit>
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/random.h"
#include "engine/core/strings.h"
#include "engine/display2d/file_bytes.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"

namespace {

// With the four magic bytes and the three header words, these put the first grid at byte 26 of the
// file; ReadLandscapeFile reads in sequence and never seeks.
constexpr u32 LAND_RESERVED_BYTES = 16;

bool BadSlot(i32 slot) {
    return slot < 0 || slot >= (i32)MAXLANDSCAPES;
}

void NotALandscape(const char *name) {
    ErrorMessage(name, " is not a Landscape file.", ERR_SERIOUS, EC_TABLES);
}

void ShortHeights(const char *name) {
    ErrorMessage("Error reading height map information from ", name, ERR_SERIOUS, EC_TABLES);
}

// The byte count may pass 32 bits, which Printf's numbers do not.
void ShortInfo(const char *name, u64 bytes) {
    // The largest 64-bit number has 20 digits, so it fits with its terminator.
    char count[24];
    snprintf(count, sizeof count, "%llu", (unsigned long long)bytes);
    Printf("%s\n", count);
    ErrorMessage("Error reading texture information from ", name, ERR_SERIOUS, EC_TABLES);
}

// A grid's words from the file, little-endian: false when the file held
// fewer.
bool ReadGrid(u16 file, u16 *grid, u64 words) {
    // Kept in 64 bits for the comparison below: a count that the cast to u32 cuts down can't match
    // what was read, so the grid is refused.
    const u64 bytes = words * 2;
    if (FileRead(file, grid, (u32)bytes) != bytes) return false;
    // On a big-endian host the file bytes 34 12 load as 0x3412, and the swap makes them 0x1234.
    if constexpr (std::endian::native == std::endian::big)
        for (u64 i = 0; i < words; ++i) grid[i] = (u16)(grid[i] >> 8 | grid[i] << 8);
    return true;
}

// A patch lives in its landscape's grids: once they go, it is an empty mesh.
void EmptyPatchesOf(i16 slot) {
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s)) {
        if (s->Kind != SHAPE_MESH || s->Landscape != (u16)slot) continue;
        // The pointers are dropped, not released, because the landscape owns the grids.
        s->Heights = nullptr;
        s->Info = nullptr;
        s->MeshAcross = s->MeshDown = 0;
        s->RowStride = s->GridHeight = 0;
        s->Landscape = NO_LANDSCAPE;
    }
}

} // namespace

// Fills new grids first and hands them to land only once everything has been read, so on -1 land
// still holds its former grids, size and name.
i16 ReadLandscapeFile(const char *name, Landscape *land) {
    if (!name || !land) return -1;
    const u16 file = FileOpen(name, "rb");
    if (file == NO_HANDLE) return -1;
    char magic[4] = {0, 0, 0, 0};
    if (FileRead(file, magic, 4) != 4 || memcmp(magic, "LAND", 4) != 0) {
        NotALandscape(name);
        FileClose(file);
        return -1;
    }
    const u16 flags = FileReadWord(file);
    const u16 width = FileReadWord(file);
    const u16 height = FileReadWord(file);
    char reserved[LAND_RESERVED_BYTES];
    // Read only to bring the file position to the first grid.
    FileRead(file, reserved, LAND_RESERVED_BYTES);
    // Widened before multiplying: 50000 by 50000 is 2,500,000,000, too large for the int that two
    // u16 values are promoted to.
    const u64 words = (u64)width * height;
    const u64 size = FileSize(name);
    // Heights come before info, and an absent grid adds nothing. A 256 by 256 file with both needs
    // the header plus 131072 bytes for the heights, and another 131072 for the info.
    const u64 heightsEnd = LAND_HEADER_BYTES + ((flags & LAND_HEIGHTS) ? words * 2 : 0);
    const u64 infoEnd = heightsEnd + ((flags & LAND_INFO) ? words * 2 : 0);
    i16 result = 0;
    if (!(flags & (LAND_HEIGHTS | LAND_INFO)) || words == 0) {
        NotALandscape(name);
        result = -1;
    } else if (size < heightsEnd) {
        ShortHeights(name);
        result = -1;
    } else if (size < infoEnd) {
        ShortInfo(name, words * 2);
        result = -1;
    }
    u16 *heights = nullptr, *info = nullptr;
    if (result == 0) {
        heights = AllocRecords3d<u16>((i64)words, "Memory for landscape height map.");
        // Info is tried only after heights succeeded, so the one test of info covers both
        // allocations.
        info = heights ? AllocRecords3d<u16>((i64)words, "Memory for landscape texture info.")
                       : nullptr;
        if (!info) result = -1;
    }
    if (result == 0) {
        // Both grids exist whichever flags are set; one the file does not hold stays all zero.
        memset(heights, 0, words * 2);
        memset(info, 0, words * 2);
        if ((flags & LAND_HEIGHTS) && !ReadGrid(file, heights, words)) {
            ShortHeights(name);
            result = -1;
        } else if ((flags & LAND_INFO) && !ReadGrid(file, info, words)) {
            ShortInfo(name, words * 2);
            result = -1;
        }
    }
    FileClose(file);
    if (result != 0) {
        Release3d(heights);
        Release3d(info);
        return -1;
    }
    // The old grids go only here, after the last step that can fail.
    Release3d(land->Heights);
    Release3d(land->Info);
    land->Heights = heights;
    land->Info = info;
    land->Width = width;
    land->Height = height;
    // A name too long for the field is cut, and FindLandscape compares with the cut form.
    snprintf(land->FileName, sizeof land->FileName, "%s", name);
    return 0;
}

// Takes the lowest empty slot and returns its index, or -1 with the slot empty again.
i16 LoadLandscape(const char *name) {
    i16 slot = 0;
    while (slot < (i16)MAXLANDSCAPES && Landscapes[slot]) ++slot;
    if (slot == (i16)MAXLANDSCAPES || !name) return -1;
    Landscape *land = AllocRecords3d<Landscape>(1, "Memory for a landscape structure.");
    if (!land) return -1;
    memset((void *)land, 0, sizeof *land);
    land->CellSizeX = land->CellSizeZ = LANDSCAPE_CELL_SIZE;
    // Stays -1 when every object list is in use; otherwise the first empty list's index replaces
    // it.
    land->ObjectList = -1;
    for (u16 list = 0; list < MAXOBJECTLISTS; ++list)
        if (!ObjectLists[list]) {
            land->ObjectList = (i16)list;
            break;
        }
    // Entered before the file is read, because CloseLandscape finds the landscape through its slot
    // when the read fails.
    Landscapes[slot] = land;
    // A landscape without grids would leave its patches nothing to show.
    if (ReadLandscapeFile(name, land) != 0) {
        CloseLandscape(slot);
        return -1;
    }
    FindNumberedTextures("meshcol", land->CellTextures, (i16)LANDSCAPE_CELL_TEXTURES);
    return slot;
}

// The order matters: patches let go of the grids before these are released, and the current
// pointer is compared and cleared while the landscape still exists.
i16 CloseLandscape(i16 slot) {
    if (BadSlot(slot) || !Landscapes[slot]) return -1;
    Landscape *land = Landscapes[slot];
    EmptyPatchesOf(slot);
    Release3d(land->Heights);
    Release3d(land->Info);
    if (CurrentLandscape == land) CurrentLandscape = nullptr;
    Release3d(land);
    Landscapes[slot] = nullptr;
    return 0;
}

// Case is ignored, and the lowest slot wins when one file is loaded twice.
i16 FindLandscape(const char *name) {
    if (!name) return -1;
    for (i16 slot = 0; slot < (i16)MAXLANDSCAPES; ++slot)
        if (Landscapes[slot] && CompareNoCase(Landscapes[slot]->FileName, name) == 0) return slot;
    return -1;
}

Landscape *GetLandscape(i16 slot) {
    return BadSlot(slot) ? nullptr : Landscapes[slot];
}

// Replaces the slot's pointer without releasing the landscape that was there. CloseLandscape will
// pass the new one to Release3d, so it must come from the same allocator; null empties the slot.
i16 SetLandscape(i16 slot, Landscape *landscape) {
    if (BadSlot(slot)) return -1;
    // The first test stops a null current landscape from matching an empty slot, which would make
    // the new one current unasked.
    if (CurrentLandscape && CurrentLandscape == Landscapes[slot]) CurrentLandscape = landscape;
    Landscapes[slot] = landscape;
    return 0;
}

i16 SelectLandscape(i16 slot) {
    if (BadSlot(slot) || !Landscapes[slot]) return -1;
    CurrentLandscape = Landscapes[slot];
    return 0;
}

i16 SetLandscapeCellSize(u16 x, u16 z) {
    if (!CurrentLandscape) return -1;
    CurrentLandscape->CellSizeX = x;
    CurrentLandscape->CellSizeZ = z;
    return 0;
}

// Either pointer may be null when only one size is wanted.
i16 GetLandscapeCellSize(u16 *x, u16 *z) {
    if (!CurrentLandscape) return -1;
    if (x) *x = CurrentLandscape->CellSizeX;
    if (z) *z = CurrentLandscape->CellSizeZ;
    return 0;
}

i16 SetLandscapeOrigin(const i32 origin[4]) {
    if (!CurrentLandscape || !origin) return -1;
    // The size is taken from the member, since the origin parameter is really a pointer.
    memcpy(CurrentLandscape->Origin, origin, sizeof CurrentLandscape->Origin);
    return 0;
}

i16 GetLandscapeOrigin(i32 origin[4]) {
    if (!CurrentLandscape || !origin) return -1;
    memcpy(origin, CurrentLandscape->Origin, sizeof CurrentLandscape->Origin);
    return 0;
}

// Tries prefix0, prefix1 and so on up to count - 1. A missing texture leaves null at its index and
// the search goes on, so the result is how many were found, not where they end.
i16 FindNumberedTextures(const char *prefix, Texture **textures, i16 count) {
    if (!prefix || !textures) return 0;
    i16 found = 0;
    for (i16 i = 0; i < count; ++i) {
        // The eight extra bytes hold an i16's five digits and the terminator.
        char name[LANDSCAPE_NAMECHARS + 8];
        snprintf(name, sizeof name, "%s%d", prefix, (int)i);
        textures[i] = FindTexture(name);
        found += textures[i] != nullptr;
    }
    return found;
}

// Random bits are OR-ed into each info word's high byte and the low byte is kept: 0x0105 with
// 0xA600 gives 0xA705. Bits already set stay set.
i16 RandomiseLandscapeInfo() {
    Landscape *land = CurrentLandscape;
    if (!land || !land->Info) return -1;
    const u64 words = (u64)land->Width * land->Height;
    for (u64 i = 0; i < words; ++i)
        land->Info[i] = (u16)(land->Info[i] | (RandomNumber(0xFFFFFFFFu) & 0xFF00));
    return 0;
}
