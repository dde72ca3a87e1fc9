// Names made unique by a number, for the tables whose names must not repeat
// (instances within their list, textures): the name cut to 11 characters and,
// while another record has it, its first 8 characters (fewer when the number
// needs the room) followed by 0, 1, 2, ... in turn. Rather than a lookup of
// each number, one walk of the records settles 64 of them, so a name with a
// thousand copies costs a few walks, not a thousand.
#pragma once
#include <cstddef>
#include "engine/core/qtypes.h"
#include "engine/world3d/shape.h"

// The number whose candidate of so many digits the name is, or -1; letters
// compared without regard to case when anyCase is set.
i64 NumberedNameCandidate(const char *name, const char *base, size_t length, u32 digits,
                          bool anyCase);
u32 DecimalDigits(u64 k);
// Candidate k of the base (its first length characters) into out.
void FormatNumberedName(char out[NAMECHARS], const char *base, size_t length, u64 k);

// The lowest free candidate of base into out. walk(visit) calls visit(name)
// for the name of every other record in use.
template <class Walk>
void MakeNumberedName(const char *base, size_t length, bool anyCase, Walk walk,
                      char out[NAMECHARS]) {
    for (u64 first = 0;; first += 64) {
        const u64 last = first + 63;
        u64 taken = 0;
        walk([&](const char *name) {
            for (u32 digits = DecimalDigits(first); digits <= DecimalDigits(last); ++digits) {
                const i64 k = NumberedNameCandidate(name, base, length, digits, anyCase);
                if (k >= (i64)first && k <= (i64)last) taken |= 1ull << (k - first);
            }
        });
        if (taken == ~0ull) continue;
        FormatNumberedName(out, base, length, first + (u64)__builtin_ctzll(~taken));
        return;
    }
}
