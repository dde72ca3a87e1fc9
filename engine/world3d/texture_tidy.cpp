// Tidying the loaded textures as a whole: finding and merging textures equal
// in every drawing respect, swapping one for another in every shape, setting
// free those no shape uses, and pointing textures at another bitmap. Tools of
// the engine; nothing here runs per frame.
#include "engine/display2d/bitmap.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"

namespace {

bool InUse(const Texture &t) {
    return !(t.Flags & TXF_FREE);
}

// Every facet of every polygon shape: visit(slot) for each texture slot of
// its sides, every pair's front and back for a facet with several pairs.
template <typename Visit> void ForEachSide(Visit visit) {
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s)) {
        if (s->Kind != SHAPE_POLYGON || !s->Facets) continue;
        for (u16 i = 0; i < s->FacetCount; ++i) {
            Facet &f = s->Facets[i];
            if (!(f.Flags & FF_PAIRS)) {
                visit(f.Front);
                visit(f.Back);
                continue;
            }
            const u16 pairs = f.PairCount ? f.PairCount : 1;
            for (u16 p = 0; p < pairs; ++p) {
                if (f.FrontPairs) visit(f.FrontPairs[2 * p]);
                if (f.BackPairs) visit(f.BackPairs[2 * p]);
            }
        }
    }
}

i32 ReplaceInShapes(Texture *replacement, const Texture *old) {
    i32 changed = 0;
    ForEachSide([&](Texture *&slot) {
        if (slot != old) return;
        slot = replacement;
        ++changed;
    });
    return changed;
}

} // namespace

i16 SetTextureFree(Texture *texture) {
    if (!texture) return -1;
    texture->Flags |= TXF_FREE;
    // As when a texture is freed: a handle left on the record would hand its
    // next owner to whoever draws through the handle.
    for (Texture *&held : TextureHandles)
        if (held == texture) held = nullptr;
    return 0;
}

i16 ClearTexture(Texture *texture) {
    if (!texture) return -1;
    *texture = Texture{};
    return 0;
}

Texture *FindEqualTexture(const char *name) {
    const Texture *named = FindTexture(name);
    if (!named) return nullptr;
    for (i32 i = 0; i < MaxTextures; ++i) {
        Texture &t = Textures[i];
        if (&t != named && InUse(t) && TexturesEqual(&t, named)) return &t;
    }
    return nullptr;
}

i32 ReplaceTextureInShapes(const char *newName, const char *oldName) {
    Texture *replacement = FindTexture(newName), *old = FindTexture(oldName);
    if (!replacement || !old) return TEXTURE_BY_NAME;
    return ReplaceInShapes(replacement, old);
}

i32 MergeEqualTextures() {
    i32 changed = 0;
    for (i32 i = 0; Textures && i < MaxTextures; ++i) {
        Texture &kept = Textures[i];
        if (!InUse(kept)) continue;
        for (i32 j = 0; j < MaxTextures; ++j) {
            Texture &other = Textures[j];
            if (j == i || !InUse(other) || !TexturesEqual(&other, &kept)) continue;
            changed += ReplaceInShapes(&kept, &other);
            SetTextureFree(&other);
        }
    }
    return changed;
}

i16 IsTextureUsed(const Texture *texture) {
    if (!texture) return 1;
    bool used = false;
    ForEachSide([&](Texture *&slot) { used |= slot == texture; });
    return used ? 1 : 0;
}

i32 PurgeUnusedTextures() {
    i32 freed = 0;
    for (i32 i = 0; Textures && i < MaxTextures; ++i) {
        Texture &t = Textures[i];
        if (!InUse(t) || IsTextureUsed(&t)) continue;
        SetTextureFree(&t);
        ++freed;
    }
    return freed;
}

// A texture drawn from bitmap a draws from b: the pixels with their size,
// bits and row shift, so that the rasteriser never reads b by a's rows.
i16 ReplaceTextureBitmap(u16 a, u16 b) {
    const u8 *from = BitmapPixels(a);
    u8 *to = BitmapPixels(b);
    if (!from || !to) return -1;
    const u16 width = (u16)BitmapWidth(b), height = (u16)BitmapHeight(b), bits = (u16)BitmapBits(b);
    for (i32 i = 0; Textures && i < MaxTextures; ++i) {
        Texture &t = Textures[i];
        if (!InUse(t) || t.Pixels != from) continue;
        t.Pixels = t.PixelsCopy = to;
        t.Width = width, t.Height = height, t.Bits = bits;
        t.WidthShift = width ? (u16)(31 - __builtin_clz(width)) : 0xFFFF;
        t.Bitmap = (i16)b;
    }
    return 0;
}
