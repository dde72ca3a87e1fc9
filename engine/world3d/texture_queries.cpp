// Two questions about textures in use: whether a mapped texture's bitmap is
// shared, and which facet of the current list's shapes wears a texture.
#include "engine/render3d/viewport.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/texture.h"

namespace {

bool Mapped(const Texture &t) {
    return TextureTypeFlags(t.Type) & TTF_MAPPED;
}

bool Named(const Texture *t, const char *name) {
    return t && SameTextureName(t->Name, name);
}

// The textures of frame 0 of a facet with several pairs.
bool FacetWears(const Facet &f, const char *name) {
    if (f.Flags & FF_PAIRS)
        return (f.FrontPairs && Named(f.FrontPairs[0], name)) ||
               (f.BackPairs && Named(f.BackPairs[0], name));
    return Named(f.Front, name) || Named(f.Back, name);
}

} // namespace

i16 IsTextureBitmapShared(const Texture *texture) {
    if (!texture || !Textures || !Mapped(*texture)) return 0;
    for (i32 i = 0; i < MaxTextures; ++i) {
        const Texture &t = Textures[i];
        if (&t != texture && !(t.Flags & TXF_FREE) && Mapped(t) && t.Bitmap == texture->Bitmap)
            return 1;
    }
    return 0;
}

i16 FindFacetWithTexture(const char *name, u16 *facet) {
    if (!CurrentViewPort || !name || !facet) return 0;
    for (ObjectListNode *n = NextObjectListNode(nullptr, 0); n; n = NextObjectListNode(n, 0)) {
        const RomObject *s = n->Object->Shape;
        if (!s || !s->Facets) continue;
        for (u16 k = 0; k < s->FacetCount; ++k)
            if (FacetWears(s->Facets[k], name)) *facet = k;
    }
    return 0;
}
