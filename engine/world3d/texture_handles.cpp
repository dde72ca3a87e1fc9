// Texture handles: sixteen slots through which the game reaches textures it
// changes at run time without looking them up by name every frame, and the
// test of two texture records describing the same material.
#include <cstdio>
#include "engine/core/error.h"
#include "engine/world3d/texture.h"

i16 GetTextureHandle(const char *name) {
    Texture *t = FindTexture(name);
    if (!t) return -1;
    for (u16 h = 0; h < MAXTEXTUREHANDLES; ++h) {
        if (!TextureHandles[h]) {
            TextureHandles[h] = t;
            return (i16)h;
        }
    }
    ErrorMessage("No more texture handles. Increase MAXTEXTUREHANDLES.", "", ERR_FATAL, 4);
    return -1;
}

// A handle is freed whatever the name given with it (the game gives none); a
// handle past the table frees nothing.
i16 FreeTextureHandle(const char *name, u16 handle) {
    if (handle != TEXTURE_BY_NAME) {
        if (handle >= MAXTEXTUREHANDLES) return -1;
        TextureHandles[handle] = nullptr;
        return 1;
    }
    Texture *t = FindTexture(name);
    if (!t) {
        printf("Tex %s Was NULL!\n", name ? name : "");
        return -1;
    }
    i16 freed = 0;
    for (Texture *&held : TextureHandles) {
        if (held == t) {
            held = nullptr;
            ++freed;
        }
    }
    return freed;
}

Texture *TextureOfHandle(const char *name, u16 handle) {
    if (handle == TEXTURE_BY_NAME) return FindTexture(name);
    return handle < MAXTEXTUREHANDLES ? TextureHandles[handle] : nullptr;
}

// The file id counts: textures of two files never merge, so freeing one file's
// textures cannot take away a texture the other file's shapes still draw with.
i16 TexturesEqual(const Texture *a, const Texture *b) {
    if (!a || !b) return 0;
    if (a->Red != b->Red || a->Green != b->Green || a->Blue != b->Blue || a->Type != b->Type ||
        a->Colour != b->Colour || a->Pixels != b->Pixels || a->Bitmap != b->Bitmap ||
        a->Filter[0] != b->Filter[0] || a->Filter[1] != b->Filter[1] ||
        a->Filter[2] != b->Filter[2] || a->Flags != b->Flags || a->PointCount != b->PointCount ||
        a->FileId != b->FileId || a->Linked != b->Linked || a->LinkValue != b->LinkValue ||
        a->Palette != b->Palette)
        return 0;
    if (!a->TCoords || !b->TCoords) return !a->TCoords && !b->TCoords ? 1 : 0;
    for (u16 k = 0; k < a->PointCount; ++k)
        if (a->TCoords[k].U != b->TCoords[k].U || a->TCoords[k].V != b->TCoords[k].V) return 0;
    return 1;
}
