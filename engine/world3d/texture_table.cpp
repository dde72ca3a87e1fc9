// Freeing textures singly and by file id, and the small lookups by file id and
// by name.
#include <cstring>
#include "engine/world3d/layer3d.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"

namespace {

// The stored byte widened with its sign, as ids compare.
u16 FileIdOf(const Texture &t) {
    return (u16)(i16)(i8)t.FileId;
}

// The tcoords are the last block taken from the pool.
bool LastTCoordBlock(const Texture &t) {
    if (!TCoordPool || !t.TCoords || t.TCoords < TCoordPool || t.TCoords >= TCoordNext)
        return false;
    return TCoordNext - t.TCoords == t.TCoordCount;
}

} // namespace

i16 FreeTexture(Texture *texture) {
    if (!texture) return -1;
    if ((TextureTypeFlags(texture->Type) & TTF_MAPPED) && LastTCoordBlock(*texture))
        TCoordNext = texture->TCoords;
    // A handle left on the record would hand its next owner to whoever still
    // draws through the handle.
    for (Texture *&held : TextureHandles)
        if (held == texture) held = nullptr;
    *texture = Texture{};
    texture->Type = NO_TEXTURE_TYPE;
    texture->Bitmap = -1;
    texture->Flags = TXF_FREE;
    return 0;
}

i16 FreeTextures(u16 fileId) {
    for (Texture *t = PrevTexture(nullptr); t; t = PrevTexture(t))
        if (fileId == 0xFFFF || FileIdOf(*t) == fileId) FreeTexture(t);
    memset(TextureNameCache, 0, sizeof TextureNameCache);
    return 0;
}

i16 FindTextureByFileId(u16 fileId) {
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t))
        if (FileIdOf(*t) == fileId) return 0;
    return -1;
}

u8 *GetTexturePixels(const char *name) {
    Texture *t = FindTexture(name);
    return t ? t->Pixels : nullptr;
}
