// Compile-time proof that a record struct lays out its members exactly where its
// field table packs them, so the struct is the file's image.
#pragma once
#include <cstddef>
#include <type_traits>
#include "engine/core/qtypes.h"
#include "game/shell/structure_file.h"

struct MemberPlace {
    u32 offset;
    u32 bytes;
    u32 element;  // bytes of one element of the member's type
};

// Every row's running offset is its member's offset, its size the size of the
// member's elements and size x count its bytes; the table then ends with its
// size-0 row.
template <size_t N>
constexpr bool RowsMatchMembers(const FieldRow (&table)[N], const MemberPlace (&members)[N - 1]) {
    u32 offset = 0;
    for (size_t k = 0; k + 1 < N; ++k) {
        u32 bytes = (u32)table[k].size * (u32)table[k].count;
        if (table[k].size == 0 || members[k].offset != offset || members[k].bytes != bytes ||
            members[k].element != (u32)table[k].size)
            return false;
        offset += bytes;
    }
    return table[N - 1].size == 0;
}

template <size_t N>
constexpr u32 DescribedBytes(const FieldRow (&table)[N]) {
    u32 bytes = 0;
    for (size_t k = 0; k + 1 < N; ++k) bytes += (u32)table[k].size * (u32)table[k].count;
    return bytes;
}

// Rows and member places from one list of X(name, size, count) entries; a
// member may be an entry of an array member ("Entries[3].Name").
#define QEN_FIELD_ROW(name, size, count) FieldRow{#name, size, count},
#define QEN_MEMBER_PLACE(record, member)                                                        \
    MemberPlace{offsetof(record, member), sizeof(record{}.member),                              \
                sizeof(std::remove_all_extents_t<std::remove_reference_t<decltype(record{}.member)>>)},
