// Texture names: the hashed name cache behind FindTexture and the rule that
// keeps names unique in the table.
#include <cstdio>
#include <cstring>
#include "engine/world3d/layer3d.h"
#include "engine/world3d/numbered_names.h"
#include "engine/world3d/texture.h"

namespace {

// Finds textures by name, ignoring ASCII case, and renames a texture whose name is taken. A lookup
// tries the eight slots of the name's bucket first, then walks the table and caches what it finds.
// Cache entries are only hints: each is checked for the free flag and its present name, so a stale
// one costs time but gives no wrong answer.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? (char)(c + ('a' - 'A')) : c;
}

u8 NameBucket(const char *name) {
    // The cast keeps the low eight bits, so the index fits the 256 buckets: a sum of 300 gives
    // bucket 44.
    return (u8)NameByteSum(name);
}

// Another texture in use already has the name.
bool NameTaken(const char *name, const Texture *self) {
    for (i32 i = 0; i < MaxTextures; ++i) {
        const Texture &t = Textures[i];
        // Free records are passed over because their old names no longer count.
        if (&t != self && !(t.Flags & TXF_FREE) && SameTextureName(t.Name, name)) return true;
    }
    return false;
}

} // namespace

bool SameTextureName(const char *a, const char *b) {
    for (;; ++a, ++b) {
        char x = Lower(*a), y = Lower(*b);
        if (x != y) return false;
        if (!x) return true;
    }
}

void CacheTextureName(const char *name, Texture *texture) {
    Texture **slots = TextureNameCache[NameBucket(name)];
    for (u16 k = 0; k < TEXTURE_CACHE_SLOTS; ++k)
        if (!slots[k]) {
            slots[k] = texture;
            return;
        }
    // A full bucket loses its slot 0 entry; that texture is still found by the table walk.
    slots[0] = texture;
}

Texture *FindTexture(const char *name) {
    if (!Textures || !name) return nullptr;
    Texture **slots = TextureNameCache[NameBucket(name)];
    for (u16 k = 0; k < TEXTURE_CACHE_SLOTS; ++k) {
        Texture *t = slots[k];
        // An empty slot does not end the search, since clearing a freed entry can leave a gap
        // before live ones.
        if (!t) continue;
        if (t->Flags & TXF_FREE) {
            slots[k] = nullptr;
            continue;
        }
        if (SameTextureName(t->Name, name)) return t;
    }
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) {
        if (!SameTextureName(t->Name, name)) continue;
        // Cached under the spelling asked for, so the same request hits its bucket next time.
        CacheTextureName(name, t);
        return t;
    }
    return nullptr;
}

// Numbered while another texture in use has the name (letters in any case).
i16 MakeTextureNameUnique(Texture *texture) {
    if (!texture || !Textures || !NameTaken(texture->Name, texture)) return 0;
    char base[NAMECHARS], name[NAMECHARS];
    const size_t length = strnlen(texture->Name, NAMECHARS - 1);
    memcpy(base, texture->Name, length);
    base[length] = 0;
    MakeNumberedName(
        base, length, true,
        [texture](auto visit) {
            // Offers the same names that NameTaken tests: those in use, without the texture's own.
            for (i32 i = 0; i < MaxTextures; ++i) {
                const Texture &t = Textures[i];
                if (&t != texture && !(t.Flags & TXF_FREE)) visit(t.Name);
            }
        },
        name);
    // Clearing the whole field and copying at most NAMECHARS - 1 bytes keeps the name terminated.
    memset(texture->Name, 0, sizeof texture->Name);
    memcpy(texture->Name, name, strnlen(name, NAMECHARS - 1));
    return 1;
}
