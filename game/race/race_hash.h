// One number for the whole simulated state of a race frame, so that two runs,
// a replay and the machines of a network race can prove they agree.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 MAX_RACE_STATE_BLOCKS = 32;
constexpr u32 RACE_BLOCK_NAME_BYTES = 24;

// State the race writes only outside a replay; the replay form leaves it out.
constexpr u32 RaceBlockReplayExempt = 0x1;

// Whether an image of a block (bytes long, from a replay file) holds only what
// the race can take in place of the block's live memory.
typedef bool (*RaceBlockCheck)(const u8 *image, const void *live, u32 bytes);

// For a block the race takes whatever it holds: whole numbers only compared,
// or counted in a width that cannot overflow, or written again before they
// are read.
bool AnyRaceBlockImage(const u8 *image, const void *live, u32 bytes);

// A block of pointer-free state hashed after the race's own, in the order
// registered; the memory must stay until UnloadGame clears the list. The
// check judges an image a replay file brings for it; a block a replay puts
// back (not exempt) and without one makes every such image unfit. -1 when the
// list is full (reported).
i16 AddRaceStateBlock(const char *name, const void *data, u32 bytes, u32 flags, RaceBlockCheck check = nullptr);
void ClearRaceStateBlocks();
// The blocks registered so far; keeping a count drops the ones registered
// after them (a fresh set of cars over a track that stays open).
u32 RaceStateBlockCount();
void KeepRaceStateBlocks(u32 count);

// The registered blocks as one image, in order: a replay keeps the race's own
// state with its car images. All takes the replay-exempt blocks too.
u32 RaceBlockBytes(bool all);
// -1 (nothing copied) when room is not the image's size.
i16 SaveRaceBlock(u8 *out, u32 room, bool all);
i16 RestoreRaceBlock(const u8 *in, u32 bytes, bool all);
// The replay form's image (RaceBlockBytes(false) long) passes every block's
// check; false at the first that does not, naming it in why (when given,
// RACE_BLOCK_NAME_BYTES).
bool RaceBlockImageFits(const u8 *in, u32 bytes, char *why = nullptr);
// Where the named block lies in the image (the replay form, or all); 0xFFFFFFFF
// when no such block is in it.
u32 RaceBlockOffset(const char *name, bool all);

// The CRC-32 chained over the header, the cars' records, the human cars'
// models, the section occupancy and the registered blocks. The replay form
// also leaves out the finishing place, which only the live race writes.
u32 RaceStateHash(bool replayForm = false);

// Each block's own CRC, in hash order: the race's four then the registered.
struct RaceStateBlockCrc {
    char name[RACE_BLOCK_NAME_BYTES];
    u32 crc;
};
// Fills up to room entries; answers how many blocks the hash covers.
u32 RaceStateBlockCrcs(RaceStateBlockCrc *out, u32 room, bool replayForm = false);
