// LZHUF coder: LZSS with a binary search tree of ring strings, followed by
// adaptive Huffman coding of literals and copy lengths and a fixed prefix code
// for the upper six bits of copy positions.
#include "engine/core/lzhuf.h"
#include <cstring>

namespace {

constexpr u32 N = 4096;                     // ring size
constexpr u32 F = 60;                       // look-ahead, longest copy
constexpr u32 THRESHOLD = 2;                // copies shorter than this + 1 go as literals
constexpr u16 NIL = N;                      // no tree node
constexpr u32 N_CHAR = 256 - THRESHOLD + F; // 314 symbols
constexpr u32 T = N_CHAR * 2 - 1;           // 627 tree nodes
constexpr u32 R = T - 1;                    // root
constexpr u32 MAX_FREQ = 0x8000;
constexpr u32 START = N - F; // first ring position written

// Lengths of the prefix codes of the upper six position bits; the codes
// themselves are canonical, so both directions follow from the lengths.
constexpr u8 PositionLength(u32 upper) {
    return upper < 1 ? 3 : upper < 4 ? 4 : upper < 12 ? 5 : upper < 24 ? 6 : upper < 48 ? 7 : 8;
}

struct PositionTables {
    u8 code[64]; // code, left-aligned in a byte
    u8 length[64];
    u8 upper[256]; // decoding: next 8 input bits -> upper value
    u8 bits[256];  // and the length of its code
};

constexpr PositionTables MakePositionTables() {
    PositionTables t{};
    u32 code = 0;
    for (u32 v = 0; v < 64; v++) {
        u32 len = PositionLength(v);
        t.code[v] = (u8)code;
        t.length[v] = (u8)len;
        u32 span = 1u << (8 - len);
        for (u32 b = 0; b < span; b++) {
            t.upper[code + b] = (u8)v;
            t.bits[code + b] = (u8)len;
        }
        code += span;
    }
    return t;
}

constexpr PositionTables P = MakePositionTables();
static_assert(P.code[1] == 0x20 && P.code[4] == 0x50 && P.code[12] == 0x90 && P.code[24] == 0xC0 &&
              P.code[48] == 0xF0 && P.code[63] == 0xFF);

struct CoderState {
    u8 ring[N + F - 1]; // the last F - 1 bytes mirror the ring's start for the look-ahead
    // Search tree of ring strings; nodes N + 1 .. N + 256 are the roots per first byte.
    u16 left[N + 1];
    u16 right[N + 257];
    u16 parent[N + 1];
    u32 matchPosition;
    u32 matchLength;

    // Adaptive Huffman tree: freq[T] is a sentinel above every real count.
    u32 freq[T + 1];
    u16 prnt[T + N_CHAR]; // parents; entries T.. give each symbol's leaf
    u16 son[T];           // first child (the second is son + 1); >= T marks a leaf

    // Bit output: MSB-first accumulator and the destination window.
    u32 putBuffer;
    u32 putLength;
    u8 *out;
    u32 outSize;
    u32 outCapacity;
    bool overflow;

    // Bit input: MSB-first accumulator over the source; bytes past it read as 0.
    u64 getBuffer;
    u32 getLength;
    const u8 *in;
    u32 inSize;
    u32 inPosition;
    u64 bitsConsumed;
};

CoderState C;

// ---------------------------------------------------------------- search tree

void InitTree() {
    for (u32 i = N + 1; i <= N + 256; i++) C.right[i] = NIL;
    for (u32 i = 0; i < N; i++) C.parent[i] = NIL;
}

// Inserts the string at ring position r and leaves the longest match (nearest
// position on equal length) in matchLength and matchPosition; a string equal
// over all F bytes replaces the older node.
void InsertNode(u32 r) {
    i32 cmp = 1;
    const u8 *key = &C.ring[r];
    u32 p = N + 1 + key[0];
    C.right[r] = C.left[r] = NIL;
    C.matchLength = 0;
    for (;;) {
        if (cmp >= 0) {
            if (C.right[p] != NIL) {
                p = C.right[p];
            } else {
                C.right[p] = (u16)r;
                C.parent[r] = (u16)p;
                return;
            }
        } else {
            if (C.left[p] != NIL) {
                p = C.left[p];
            } else {
                C.left[p] = (u16)r;
                C.parent[r] = (u16)p;
                return;
            }
        }
        u32 i;
        for (i = 1; i < F; i++)
            if ((cmp = (i32)key[i] - (i32)C.ring[p + i]) != 0) break;
        if (i > THRESHOLD) {
            u32 distance = ((r - p) & (N - 1)) - 1;
            if (i > C.matchLength) {
                C.matchPosition = distance;
                if ((C.matchLength = i) >= F) break;
            }
            if (i == C.matchLength && distance < C.matchPosition) C.matchPosition = distance;
        }
    }
    // Full-length match: r takes p's place in the tree.
    C.parent[r] = C.parent[p];
    C.left[r] = C.left[p];
    C.right[r] = C.right[p];
    C.parent[C.left[p]] = (u16)r;
    C.parent[C.right[p]] = (u16)r;
    if (C.right[C.parent[p]] == p)
        C.right[C.parent[p]] = (u16)r;
    else
        C.left[C.parent[p]] = (u16)r;
    C.parent[p] = NIL;
}

void DeleteNode(u32 p) {
    if (C.parent[p] == NIL) return;
    u32 q;
    if (C.right[p] == NIL) {
        q = C.left[p];
    } else if (C.left[p] == NIL) {
        q = C.right[p];
    } else {
        q = C.left[p];
        if (C.right[q] != NIL) {
            do q = C.right[q];
            while (C.right[q] != NIL);
            C.right[C.parent[q]] = C.left[q];
            C.parent[C.left[q]] = C.parent[q];
            C.left[q] = C.left[p];
            C.parent[C.left[p]] = (u16)q;
        }
        C.right[q] = C.right[p];
        C.parent[C.right[p]] = (u16)q;
    }
    C.parent[q] = C.parent[p];
    if (C.right[C.parent[p]] == p)
        C.right[C.parent[p]] = (u16)q;
    else
        C.left[C.parent[p]] = (u16)q;
    C.parent[p] = NIL;
}

// ------------------------------------------------------------- Huffman tree

void StartHuff() {
    for (u32 i = 0; i < N_CHAR; i++) {
        C.freq[i] = 1;
        C.son[i] = (u16)(i + T);
        C.prnt[i + T] = (u16)i;
    }
    for (u32 i = 0, j = N_CHAR; j <= R; i += 2, j++) {
        C.freq[j] = C.freq[i] + C.freq[i + 1];
        C.son[j] = (u16)i;
        C.prnt[i] = C.prnt[i + 1] = (u16)j;
    }
    C.freq[T] = 0xFFFF;
    C.prnt[R] = 0;
}

// Rebuilds the tree from its leaves with every count halved (rounding up).
void Reconstruct() {
    u32 j = 0;
    for (u32 i = 0; i < T; i++) {
        if (C.son[i] >= T) {
            C.freq[j] = (C.freq[i] + 1) / 2;
            C.son[j] = C.son[i];
            j++;
        }
    }
    for (u32 i = 0, j2 = N_CHAR; j2 < T; i += 2, j2++) {
        u32 f = C.freq[j2] = C.freq[i] + C.freq[i + 1];
        u32 k = j2 - 1;
        while (f < C.freq[k]) k--;
        k++;
        u32 moved = j2 - k;
        memmove(&C.freq[k + 1], &C.freq[k], moved * sizeof C.freq[0]);
        C.freq[k] = f;
        memmove(&C.son[k + 1], &C.son[k], moved * sizeof C.son[0]);
        C.son[k] = (u16)i;
    }
    for (u32 i = 0; i < T; i++) {
        u32 k = C.son[i];
        if (k >= T)
            C.prnt[k] = (u16)i;
        else
            C.prnt[k] = C.prnt[k + 1] = (u16)i;
    }
}

// Counts one more of symbol c and restores the order of the counts.
void Update(u32 c) {
    if (C.freq[R] == MAX_FREQ) Reconstruct();
    c = C.prnt[c + T];
    do {
        u32 k = ++C.freq[c];
        if (k > C.freq[c + 1]) {
            // The counts never decrease along the table (freq[T] is above them all),
            // so the last node counting less than k is found by galloping and then
            // halving: the node a step-by-step search finds, without walking long
            // runs of equal counts.
            u32 low = c + 1, step = 1; // freq[low] < k
            while (low + step < T && C.freq[low + step] < k) {
                low += step;
                step *= 2;
            }
            u32 high = low + step < T ? low + step : T; // k <= freq[high]
            while (high - low > 1) {
                u32 mid = (low + high) / 2;
                if (C.freq[mid] < k)
                    low = mid;
                else
                    high = mid;
            }
            u32 l = low;
            C.freq[c] = C.freq[l];
            C.freq[l] = k;

            u32 i = C.son[c];
            C.prnt[i] = (u16)l;
            if (i < T) C.prnt[i + 1] = (u16)l;

            u32 j = C.son[l];
            C.son[l] = (u16)i;
            C.prnt[j] = (u16)c;
            if (j < T) C.prnt[j + 1] = (u16)c;
            C.son[c] = (u16)j;

            c = l;
        }
    } while ((c = C.prnt[c]) != 0);
}

// ------------------------------------------------------------------ bit output

// Writes the top count bits of code (count <= 24).
void PutBits(u32 count, u32 code) {
    C.putBuffer |= code >> C.putLength;
    C.putLength += count;
    while (C.putLength >= 8) {
        if (C.outSize >= C.outCapacity) {
            C.overflow = true;
            C.putLength = 0;
            return;
        }
        C.out[C.outSize++] = (u8)(C.putBuffer >> 24);
        C.putBuffer <<= 8;
        C.putLength -= 8;
    }
}

void FlushBits() {
    if (C.putLength) {
        if (C.outSize >= C.outCapacity) {
            C.overflow = true;
        } else {
            C.out[C.outSize++] = (u8)(C.putBuffer >> 24);
        }
    }
    C.putBuffer = 0;
    C.putLength = 0;
}

void EncodeChar(u32 c) {
    // Walk from the leaf to the root; an odd node is the second child (bit 1).
    // The code can be longer than 16 bits in a skewed tree, so it is gathered in
    // 32 bits and written in two parts when needed.
    u32 code = 0, length = 0;
    u32 k = C.prnt[c + T];
    do {
        code >>= 1;
        if (k & 1) code |= 0x80000000u;
        length++;
    } while ((k = C.prnt[k]) != R);
    if (length > 16) {
        PutBits(16, code & 0xFFFF0000u);
        PutBits(length - 16, code << 16);
    } else {
        PutBits(length, code);
    }
    Update(c);
}

void EncodePosition(u32 position) {
    u32 upper = position >> 6;
    PutBits(P.length[upper], (u32)P.code[upper] << 24);
    PutBits(6, (position & 0x3F) << 26);
}

// ------------------------------------------------------------------- bit input

inline void FillBits() {
    while (C.getLength <= 56) {
        u64 byte = C.inPosition < C.inSize ? C.in[C.inPosition] : 0;
        C.inPosition++;
        C.getBuffer |= byte << (56 - C.getLength);
        C.getLength += 8;
    }
}

inline u32 GetBit() {
    if (C.getLength == 0) FillBits();
    u32 bit = (u32)(C.getBuffer >> 63);
    C.getBuffer <<= 1;
    C.getLength--;
    C.bitsConsumed++;
    return bit;
}

inline u32 GetBits(u32 count) {
    if (C.getLength < count) FillBits();
    u32 value = (u32)(C.getBuffer >> (64 - count));
    C.getBuffer <<= count;
    C.getLength -= count;
    C.bitsConsumed += count;
    return value;
}

u32 DecodeChar() {
    u32 c = C.son[R];
    while (c < T) {
        c += GetBit();
        c = C.son[c];
    }
    c -= T;
    Update(c);
    return c;
}

u32 DecodePosition() {
    u32 byte = GetBits(8);
    u32 upper = P.upper[byte];
    u32 extra = P.bits[byte] - 2u;
    u32 low = (byte << extra) | GetBits(extra);
    return (upper << 6) | (low & 0x3F);
}

void ResetRing() {
    memset(C.ring, ' ', START);
    memset(C.ring + START, 0, sizeof C.ring - START);
}

} // namespace

i32 ResetLzhuf() {
    C.putBuffer = C.putLength = 0;
    C.out = nullptr;
    C.outSize = C.outCapacity = 0;
    C.overflow = false;
    C.getBuffer = 0;
    C.getLength = 0;
    C.in = nullptr;
    C.inSize = C.inPosition = 0;
    C.bitsConsumed = 0;
    C.matchPosition = C.matchLength = 0;
    return 0;
}

u32 PackBuffer(const void *source, void *destination, u32 length, u32 capacity) {
    if (length == 0) return 0xFFFFFFFF;
    ResetLzhuf();
    const u8 *input = (const u8 *)source;
    u32 taken = 0;
    C.out = (u8 *)destination;
    C.outCapacity = capacity;

    StartHuff();
    InitTree();
    ResetRing();
    u32 s = 0, r = START;
    u32 len = 0;
    for (; len < F && taken < length; len++) C.ring[r + len] = input[taken++];
    for (u32 i = 1; i <= F; i++) InsertNode(r - i);
    InsertNode(r);
    do {
        if (C.matchLength > len) C.matchLength = len;
        if (C.matchLength <= THRESHOLD) {
            C.matchLength = 1;
            EncodeChar(C.ring[r]);
        } else {
            EncodeChar(255 - THRESHOLD + C.matchLength);
            EncodePosition(C.matchPosition);
        }
        if (C.overflow) return 0xFFFFFFFF;
        u32 last = C.matchLength;
        u32 i = 0;
        for (; i < last && taken < length; i++) {
            u8 c = input[taken++];
            DeleteNode(s);
            C.ring[s] = c;
            if (s < F - 1) C.ring[s + N] = c;
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            InsertNode(r);
        }
        for (; i < last; i++) {
            DeleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len) InsertNode(r);
        }
    } while (len > 0);
    FlushBits();
    if (C.overflow) return 0xFFFFFFFF;
    return C.outSize;
}

i32 UnpackBuffer(const void *source, void *destination, u32 length, u32 sourceSize) {
    if (length == 0) return -1;
    ResetLzhuf();
    C.in = (const u8 *)source;
    C.inSize = sourceSize;
    const u64 available = (u64)sourceSize * 8;
    u8 *out = (u8 *)destination;

    StartHuff();
    ResetRing();
    u32 r = START;
    u32 count = 0;
    while (count < length) {
        u32 c = DecodeChar();
        if (c < 256) {
            if (C.bitsConsumed > available) return -1;
            out[count++] = (u8)c;
            C.ring[r] = (u8)c;
            r = (r + 1) & (N - 1);
        } else {
            u32 from = (r - DecodePosition() - 1) & (N - 1);
            u32 copy = c - 255 + THRESHOLD;
            if (C.bitsConsumed > available || copy > length - count) return -1;
            for (u32 k = 0; k < copy; k++) {
                u8 b = C.ring[(from + k) & (N - 1)];
                out[count++] = b;
                C.ring[r] = b;
                r = (r + 1) & (N - 1);
            }
        }
    }
    return 0;
}
