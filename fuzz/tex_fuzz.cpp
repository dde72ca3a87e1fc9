// Fuzz target: any bytes as the texture file "in.tex" (which may include itself
// or name the bitmap "b.bif" beside it) through ReadTextures, on a 3D layer with
// small tables opened once. Every texture left must be one the renderer can
// draw, and freeing them all must give every table back.
// Seeds: 3d/*.tex
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/tagged_file.h"
#include "engine/display2d/bitmap.h"
#include "engine/world3d/include_stack.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr u8 FUZZ_FILE_ID = 1;

void Check(bool ok) {
    if (!ok) abort();
}

// What the reader promises of every texture it leaves in the table.
void CheckTexture(const Texture &t) {
    Check(strnlen(t.Name, NAMECHARS) < NAMECHARS && t.Name[0]);
    Check(t.Type < TEXTURE_TYPES);
    Check(!(t.Flags & (TXF_FREE | TXF_TEMPORARY)));
    Check(!(t.Flags & TXF_LINKED) || t.Linked);
    Check(t.FileId == FUZZ_FILE_ID);
    if (!(TextureTypeFlags(t.Type) & TTF_MAPPED)) return;
    Check(t.Pixels && t.PixelsCopy == t.Pixels && t.Bitmap >= 0);
    Check(t.PointCount <= 14 && t.TCoordCount == t.PointCount + 1 && t.TCoords);
    Check(t.TCoords >= TCoordPool && t.TCoords + t.TCoordCount <= TCoordNext);
    for (u16 k = 0; k < t.TCoordCount; ++k)
        Check(t.TCoords[k].U >= 0.0f && t.TCoords[k].U <= 1.0f && t.TCoords[k].V >= 0.0f &&
              t.TCoords[k].V <= 1.0f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    std::vector<u8> pixels(8 * 8);
    for (u32 k = 0; k < pixels.size(); ++k) pixels[k] = (u8)k;
    const u8 header[12] = {0, 0, 8, 0, 8, 0, 8, 0, 64, 0, 0, 0};
    std::vector<u8> bif(header, header + sizeof header);
    bif.insert(bif.end(), pixels.begin(), pixels.end());
    if (!WriteScratchFile("b.bif", bif.data(), bif.size())) abort();
    const char limits[] = "MaxTCoords 48\n";
    if (!WriteScratchFile("fuzz3d.dat", limits, sizeof limits - 1)) abort();
    if (Open3d(64, 32, 12, 8, 16, 8, 4, 64, 64, 64, "fuzz3d.dat") != 0) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("in.tex", data, size)) return 0;
    ReadTextures("in.tex", FUZZ_FILE_ID, (u16)(size & 1));
    Check(IncludeStackEntries() == 0);
    for (u16 h = 0; h < MAXFILES; ++h) Check(FileStreamOf(h) == nullptr);
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) CheckTexture(*t);

    FreeTextures(0xFFFF);
    Check(CountFreeTextures() == MaxTextures);
    Check(TCoordNext == TCoordPool);
    for (const auto &bucket : TextureNameCache)
        for (const Texture *t : bucket) Check(t == nullptr);
    CloseBitmapsByTag(FUZZ_FILE_ID);
    ResetFuzzEngine();
    return 0;
}
