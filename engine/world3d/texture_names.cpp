// Texture names: the hashed name cache behind FindTexture and the rule that
// keeps names unique in the table.
#include <cstdio>
#include <cstring>
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? (char)(c + ('a' - 'A')) : c;
}

u8 NameBucket(const char *name) {
    return (u8)NameByteSum(name);
}

// Another texture in use already has the name.
bool NameTaken(const char *name, const Texture *self) {
    for (i32 i = 0; i < MaxTextures; ++i) {
        const Texture &t = Textures[i];
        if (&t != self && !(t.Flags & TXF_FREE) && SameTextureName(t.Name, name)) return true;
    }
    return false;
}

// Characters of a name kept before a number of so many digits: 8, or fewer
// when the digits would run the name past its 11.
size_t KeptFor(u32 digits, size_t length) {
    size_t keep = digits + 8 <= NAMECHARS - 1 ? 8 : NAMECHARS - 1 - digits;
    return keep < length ? keep : length;
}

u32 DigitsOf(u64 k) {
    u32 n = 1;
    while (k >= 10) k /= 10, ++n;
    return n;
}

// The number whose unique-name candidate (of so many digits) the name is, or -1.
i64 CandidateNumber(const char *name, const char *base, size_t length, u32 digits) {
    size_t keep = KeptFor(digits, length);
    for (size_t i = 0; i < keep; ++i)
        if (Lower(name[i]) != Lower(base[i])) return -1;
    const char *number = name + keep;
    if (strlen(number) != digits || (digits > 1 && number[0] == '0')) return -1;
    i64 k = 0;
    for (u32 i = 0; i < digits; ++i) {
        if (number[i] < '0' || number[i] > '9') return -1;
        k = k * 10 + (number[i] - '0');
    }
    return k;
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
    slots[0] = texture;
}

Texture *FindTexture(const char *name) {
    if (!Textures || !name) return nullptr;
    Texture **slots = TextureNameCache[NameBucket(name)];
    for (u16 k = 0; k < TEXTURE_CACHE_SLOTS; ++k) {
        Texture *t = slots[k];
        if (!t) continue;
        if (t->Flags & TXF_FREE) {
            slots[k] = nullptr;
            continue;
        }
        if (SameTextureName(t->Name, name)) return t;
    }
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) {
        if (!SameTextureName(t->Name, name)) continue;
        CacheTextureName(name, t);
        return t;
    }
    return nullptr;
}

// The numbers are tried in turn, 0 first; rather than one pass over the table
// for each, one pass settles 64 of them, so a name with many duplicates costs
// little more than one without.
i16 MakeTextureNameUnique(Texture *texture) {
    if (!texture || !Textures || !NameTaken(texture->Name, texture)) return 0;
    char base[NAMECHARS];
    const size_t length = strnlen(texture->Name, NAMECHARS - 1);
    memcpy(base, texture->Name, length);
    base[length] = 0;
    for (u64 first = 0;; first += 64) {
        const u64 last = first + 63;
        u64 taken = 0;
        for (i32 i = 0; i < MaxTextures; ++i) {
            const Texture &t = Textures[i];
            if (&t == texture || (t.Flags & TXF_FREE)) continue;
            for (u32 digits = DigitsOf(first); digits <= DigitsOf(last); ++digits) {
                i64 k = CandidateNumber(t.Name, base, length, digits);
                if (k >= (i64)first && k <= (i64)last) taken |= 1ull << (k - first);
            }
        }
        if (taken == ~0ull) continue;
        u64 k = first + (u64)__builtin_ctzll(~taken);
        char name[NAMECHARS + 24] = {};
        snprintf(name, sizeof name, "%.*s%llu", (int)KeptFor(DigitsOf(k), length), base,
                 (unsigned long long)k);
        memset(texture->Name, 0, sizeof texture->Name);
        memcpy(texture->Name, name, NAMECHARS - 1);
        return 1;
    }
}
