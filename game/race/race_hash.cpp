// The race state hash. The drawing path writes a few car words (the camera's
// in-window flags, the reversed view) that replays and other machines do not
// share: they are hashed as zero, and the view block not at all.
#include "game/race/race_hash.h"
#include <cstddef>
#include <cstring>
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"

namespace {

// Camera and drawing bits of CarControl.Flags.
constexpr u32 DRAWING_FLAGS = 0x130000;

// The fields fill all 16 bytes, the zero word included, so no padding with unset bytes reaches the
// CRC.
struct HashHeader {
    u32 clock;
    u16 frameTicks;
    u16 randomIndex;
    u16 numCars;
    u16 zero;
    u32 tableCrc;
};
static_assert(sizeof(HashHeader) == 16);

// The name is copied but data points at the registrant's live memory, which must outlive the
// registration.
struct StateBlock {
    char name[RACE_BLOCK_NAME_BYTES];
    const void *data;
    u32 bytes;
    u32 flags;
    RaceBlockCheck check;
};

struct HashState {
    StateBlock blocks[MAX_RACE_STATE_BLOCKS];
    u32 count;
};
// Order matters: the hash chain, the saved image and the block offsets all follow the order of
// registration.
HashState H;

// The shared part of a car's record, drawing words zeroed.
u32 CarCrc(u32 crc, const CarControl *car, bool replayForm) {
    // The words are zeroed in a copy, so hashing never changes the live car.
    CarControl copy;
    memcpy(&copy, car, sizeof copy);
    copy.Flags &= ~DRAWING_FLAGS;
    copy.ReverseViewFlag = 0;
    // Written only live: the finishing place, and the brake key's own word
    // (the recorded inputs carry the brake it gave).
    if (replayForm) {
        copy.FinishOrder = 0;
        copy.digital_brake = 0;
    }
    const u8 *bytes = (const u8 *)&copy;
    // Skipping the view block this way relies on it being the first CAR_VIEW_BLOCK_BYTES of
    // CarControl.
    return Crc32Continue(crc, bytes + CAR_VIEW_BLOCK_BYTES,
                         (u32)sizeof copy - CAR_VIEW_BLOCK_BYTES);
}

// Calls out(name, crc of the block alone) per block and answers the chain.
// Without a listing only the chain is taken, once over each byte.
template <bool listing, typename Out>
u32 WalkBlocks(bool replayForm, Out out) {
    u32 chain = 0;
    // When listing, feed runs twice: from 0 for the block's own CRC, then from the chain. It must
    // therefore change nothing but the CRC it returns.
    auto block = [&](const char *name, auto feed) {
        if constexpr (listing) out(name, feed(0u));
        chain = feed(chain);
    };
    block("header", [](u32 crc) {
        HashHeader h{};
        h.clock = RaceClock;
        h.frameTicks = FrameTicks;
        h.randomIndex = SteppedRandomIndex;
        h.numCars = (u16)NumCars;
        h.tableCrc = RandomTableCrc();
        return Crc32Continue(crc, &h, sizeof h);
    });
    // Kept within the car tables, while the header hashes NumCars as it stands.
    const i16 cars = NumCars < 0 ? 0 : (NumCars > (i16)MAX_CARS ? (i16)MAX_CARS : NumCars);
    block("cars", [cars, replayForm](u32 crc) {
        for (i16 car = 0; car < cars; ++car)
            if (CarTable[car]) crc = CarCrc(crc, CarTable[car], replayForm);
        return crc;
    });
    block("models", [cars](u32 crc) {
        for (i16 car = 0; car < cars; ++car)
            if (CarTable[car] && CarLinks[car].model)
                crc = Crc32Continue(crc, CarLinks[car].model, sizeof(CarModel));
        return crc;
    });
    block("occupancy", [](u32 crc) {
        // Only the sections in use are hashed, and never beyond the occupancy table.
        i32 sections = NumSections();
        if (sections > (i32)MAX_TRACK_SECTIONS) sections = MAX_TRACK_SECTIONS;
        if (sections < 0) sections = 0;
        return Crc32Continue(crc, SectionOccupancy, (u32)sections * sizeof(SectionOccupant));
    });
    // Exempt blocks differ between a live race and its replay, so the replay form leaves them out
    // to let the two hashes agree.
    for (u32 k = 0; k < H.count; ++k) {
        const StateBlock &b = H.blocks[k];
        if (replayForm && (b.flags & RaceBlockReplayExempt)) continue;
        block(b.name, [&b](u32 crc) { return Crc32Continue(crc, b.data, b.bytes); });
    }
    return chain;
}

} // namespace

i16 AddRaceStateBlock(const char *name, const void *data, u32 bytes, u32 flags, RaceBlockCheck check) {
    // A full table refuses the block, which is then neither hashed nor saved.
    if (H.count >= MAX_RACE_STATE_BLOCKS) {
        Error(ERR_MINOR, EC_TABLES, "Race state block table full for %s\n", name);
        return -1;
    }
    StateBlock &b = H.blocks[H.count++];
    // Clearing first and copying one byte less than the size keeps the name terminated, with no
    // leftovers from an earlier registration.
    memset(b.name, 0, sizeof b.name);
    strncpy(b.name, name, sizeof b.name - 1);
    b.data = data;
    // Null data counts as zero bytes, so the block keeps its name and place but adds nothing to
    // the image.
    b.bytes = data ? bytes : 0;
    b.flags = flags;
    b.check = check;
    return 0;
}

void ClearRaceStateBlocks() { H.count = 0; }

u32 RaceStateBlockCount() { return H.count; }

void KeepRaceStateBlocks(u32 count) {
    // Drops the blocks registered last: with 13 blocks, a count of 10 removes three. A larger
    // count changes nothing.
    if (count < H.count) H.count = count;
}

u32 RaceBlockBytes(bool all) {
    u32 bytes = 0;
    for (u32 k = 0; k < H.count; ++k)
        if (all || !(H.blocks[k].flags & RaceBlockReplayExempt)) bytes += H.blocks[k].bytes;
    return bytes;
}

i16 SaveRaceBlock(u8 *out, u32 room, bool all) {
    // The room must match exactly, not merely suffice.
    if (room != RaceBlockBytes(all)) return -1;
    for (u32 k = 0; k < H.count; ++k) {
        const StateBlock &b = H.blocks[k];
        if (!all && (b.flags & RaceBlockReplayExempt)) continue;
        // A block of no bytes may have null data, which memcpy must not be given.
        if (b.bytes) memcpy(out, b.data, b.bytes);
        out += b.bytes;
    }
    return 0;
}

i16 RestoreRaceBlock(const u8 *in, u32 bytes, bool all) {
    // The size is the only test made here; RaceBlockImageFits runs the blocks' own checks on an
    // image without the exempt blocks. A wrong size leaves the state untouched.
    if (bytes != RaceBlockBytes(all)) return -1;
    for (u32 k = 0; k < H.count; ++k) {
        const StateBlock &b = H.blocks[k];
        if (!all && (b.flags & RaceBlockReplayExempt)) continue;
        // The registrant hands over its own writable state.
        if (b.bytes) memcpy(const_cast<void *>(b.data), in, b.bytes);
        in += b.bytes;
    }
    return 0;
}

bool AnyRaceBlockImage(const u8 *, const void *, u32) { return true; }

bool RaceBlockImageFits(const u8 *in, u32 bytes, char *why) {
    if (bytes != RaceBlockBytes(false)) return false;
    for (u32 k = 0; k < H.count; ++k) {
        const StateBlock &b = H.blocks[k];
        // Exempt blocks are not in this image, so they are passed over without advancing in.
        if (b.flags & RaceBlockReplayExempt) continue;
        // A block registered without a check makes the image fail; one that accepts any content
        // must say so with AnyRaceBlockImage.
        if (!b.check || !b.check(in, b.data, b.bytes)) {
            // The buffer at why needs RACE_BLOCK_NAME_BYTES. It is not written when the size is
            // wrong.
            if (why) memcpy(why, b.name, RACE_BLOCK_NAME_BYTES);
            return false;
        }
        in += b.bytes;
    }
    return true;
}

u32 RaceBlockOffset(const char *name, bool all) {
    u32 at = 0;
    // With blocks of 16, 4 (exempt) and 8 bytes, the third lies at 20 when all is set and at 16
    // otherwise.
    for (u32 k = 0; k < H.count; ++k) {
        const StateBlock &b = H.blocks[k];
        if (!all && (b.flags & RaceBlockReplayExempt)) continue;
        if (!strncmp(b.name, name, sizeof b.name)) return at;
        at += b.bytes;
    }
    // Offset 0 is the first block's place, so it cannot stand for an unknown name.
    return 0xFFFFFFFF;
}

u32 RaceStateHash(bool replayForm) {
    // With listing off the callback is never called; it only fills the parameter.
    return WalkBlocks<false>(replayForm, [](const char *, u32) {});
}

u32 RaceStateBlockCrcs(RaceStateBlockCrc *out, u32 room, bool replayForm) {
    u32 n = 0;
    WalkBlocks<true>(replayForm, [&](const char *name, u32 crc) {
        if (n < room) {
            memset(out[n].name, 0, sizeof out[n].name);
            strncpy(out[n].name, name, sizeof out[n].name - 1);
            out[n].crc = crc;
        }
        // Counted even when out is full, so a result above room tells the caller how many entries
        // are needed.
        ++n;
    });
    return n;
}
