// Temporary textures: per-frame copies of texture records, taken from the end
// of the texture table, whose coordinates (from the frame's top of the tcoord
// pool) follow a clipped polygon's new vertices.
#include "engine/core/error.h"
#include "engine/render3d/clip.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"

Texture *FrameTextureScan;

namespace {

// Enough for the clip of a polygon of the reader's largest size.
constexpr u16 TEMPORARY_TCOORDS = 15;

struct TemporaryState {
    // A full table would otherwise be reported for every clipped polygon of
    // every frame, each report waiting for a key.
    bool fullTableReported;
} S;

} // namespace

void InstallClipHooks() {
    ScreenClipHook = ClipPolygonToScreen;
    NearSplitHook = ClipPolygonNear;
    S.fullTableReported = false;
}

Texture *AllocTextureTCoords(const Texture *source, u16 count) {
    if (!Textures || MaxTextures <= 0) return nullptr;
    i64 i = FrameTextureScan ? (FrameTextureScan - Textures) - 1 : (i64)MaxTextures - 1;
    while (i >= 0 && !(Textures[i].Flags & TXF_FREE)) --i;
    if (i < 0) {
        if (!S.fullTableReported) {
            S.fullTableReported = true;
            ErrorMessage("No free textures. Increase MaxTextures.", "", ERR_SERIOUS, 4);
        }
        return nullptr;
    }
    Texture *t = &Textures[i];
    Texture *const scan = FrameTextureScan;
    FrameTextureScan = t;
    // A blank record is temporary too, so that the frame's end gives it back.
    if (!source) {
        *t = Texture{};
        t->Bitmap = -1;
        t->Flags = TXF_TEMPORARY;
        return t;
    }
    *t = *source;
    t->Flags = (u16)((source->Flags & ~TXF_FREE) | TXF_TEMPORARY);
    if (!(TextureTypeFlags(t->Type) & TTF_MAPPED)) {
        t->TCoords = nullptr;
        return t;
    }
    const u32 size = (u32)count + 6 > TEMPORARY_TCOORDS ? (u32)count + 6 : TEMPORARY_TCOORDS;
    TCoord *tc = size <= 0x7FFF ? AllocFrameTCoords((i16)size) : nullptr;
    if (!tc) {
        t->Flags = TXF_FREE;
        FrameTextureScan = scan;
        return nullptr;
    }
    // The source's points as far as they fit, and the first once more to close.
    const u32 points = source->TCoords && source->TCoordCount ? source->TCoordCount - 1u : 0u;
    const u32 copied = points < size - 1 ? points : size - 1;
    for (u32 k = 0; k < copied; ++k) tc[k] = source->TCoords[k];
    tc[copied] = copied ? tc[0] : TCoord{0.0f, 0.0f};
    t->TCoords = tc;
    t->PointCount = (u8)copied;
    t->TCoordCount = (u8)(copied + 1);
    return t;
}

// Everything from the table's end down to the lowest temporary taken this
// frame is looked at: a permanent texture among them does not stop the walk.
void FreeFrameTextures() {
    if (FrameTextureScan && Textures) {
        for (Texture *t = Textures + MaxTextures - 1; t >= FrameTextureScan; --t)
            if ((t->Flags & (TXF_TEMPORARY | TXF_FREE)) == TXF_TEMPORARY) t->Flags |= TXF_FREE;
    }
    ResetFrameTCoords();
}
