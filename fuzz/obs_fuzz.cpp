// Fuzz target: shape files through ReadRom into a 3D layer of small tables
// holding textures of the generated data set's names. The input is a file as it
// stands (plain, or tagged when it begins with a tag), unless it begins with a
// line "@T": then the rest is made a tagged file, lines beginning '@' becoming
// packed rows; or "@D": then it is read from a subdirectory in the
// data-directory mode. A line "@@" splits it into "f.obs", which is read, and
// "g.obs", which it may include (as it may include itself). After every read
// the tables must hold only whole shapes that stay inside them, and freeing
// everything must give every block back.
// Seeds: 3d/*.obs
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/world3d/include_stack.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/mesh_ram.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/tagged_writer.h"

namespace {

struct Baseline {
    u64 usage;
    TCoord *tcoords;
    u16 *meshNext;
    u64 meshLeft;
    char cwd[4096];
};
Baseline B;

// The generated textures' names and types: the seeds find them all.
void MakeTextures() {
    const struct {
        const char *name;
        u16 type;
    } made[] = {{"Red", TEX_FLAT},     {"Blue", TEX_FLAT},       {"Smooth", TEX_GOURAUD},
                {"Matt", TEX_FLATL},   {"Checker", TEX_MAP1},    {"Panel", TEX_MAPP},
                {"Glass", TEX_FILTER}, {"Chrome", TEX_SHINY},    {"Glow", TEX_FLAT},
                {"Grass", TEX_FLAT},   {"Grass0", TEX_FLAT},     {"Road", TEX_MAPFLOOR},
                {"Sign", TEX_MAP4},    {"Tint", TEX_MAPCOLOURED}};
    for (const auto &m : made) {
        Texture *t = AllocTexture();
        strcpy(t->Name, m.name);
        t->Type = m.type;
        t->Flags = 0;
    }
}

// n records of type T from p lie within the first count of the table.
template <typename T> bool Inside(const T *p, const T *base, i64 count, i64 n) {
    return p >= base && n >= 0 && (p - base) + n <= count;
}

// Everything a shape points at lies inside its table, and every value it
// refers to is touched, so that the sanitizer sees any read past an end.
void CheckShapes() {
    u32 sum = 0;
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s)) {
        if (s->Kind == SHAPE_MESH) {
            if (s->MeshAcross > 64 || s->MeshDown > 64) abort();
            if (s->Heights) {
                if (s->MeshAcross > s->RowStride || s->MeshDown > s->GridHeight) abort();
                for (u16 z = 0; z < s->MeshDown; ++z)
                    for (u16 x = 0; x < s->MeshAcross; ++x) {
                        sum += s->Heights[z * s->RowStride + x];
                        if (s->Info) sum += s->Info[z * s->RowStride + x];
                    }
            }
            continue;
        }
        if (s->PointCount && !Inside(s->Coords, RomCoords, RomCoordNext - RomCoords, s->PointCount))
            abort();
        if (s->Normals && !Inside(s->Normals, RomCoords, RomCoordNext - RomCoords, s->PointCount))
            abort();
        if (s->FacetCount && !Inside(s->Facets, Facets, FacetNext - Facets, s->FacetCount)) abort();
        if (s->Flags & SHF_POINT_TCOORDS)
            for (u16 i = 0; i < s->PointCount; ++i) sum += std::bit_cast<u32>(s->PointTCoords[i].U);
        for (u16 f = 0; f < s->FacetCount; ++f) {
            const Facet &x = s->Facets[f];
            if (x.PointCount > MAXFACETPOINTS) abort();
            for (u16 k = 0; k < MAXFACETPOINTS; ++k)
                if (x.Points[k] >= s->PointCount && x.Points[k] != 0) abort();
            for (u16 k = 0; k < x.PointCount; ++k) sum += (u16)s->Coords[x.Points[k]].X;
            if (x.Flags & FF_PAIRS) {
                if (x.PairCount < 2 ||
                    !Inside((Texture *const *)x.FrontPairs, (Texture *const *)TexturePointers,
                            TexturePointerNext - TexturePointers, 2 * x.PairCount))
                    abort();
                for (u16 k = 0; k < 2 * x.PairCount; ++k)
                    if (x.FrontPairs[k] && !Inside((const Texture *)x.FrontPairs[k],
                                                   (const Texture *)Textures, MaxTextures, 1))
                        abort();
            } else {
                for (const Texture *t : {x.Front, x.Back})
                    if (t && !Inside(t, (const Texture *)Textures, MaxTextures, 1)) abort();
            }
            if (x.TCoords)
                for (u16 k = 0; k <= x.PointCount; ++k) sum += std::bit_cast<u32>(x.TCoords[k].V);
            if ((x.Flags & FF_CHILD) && (x.Flags & FF_SUBDIVIDED)) abort();
        }
    }
    if (IncludeStackEntries() != 0) abort();
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd) || strcmp(cwd, B.cwd) != 0) abort();
    volatile u32 keep = sum;
    (void)keep;
}

// Lines of the text, a leading '@' marking a row of numbers.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

bool WriteTagged(const std::string &name, const std::string &text) {
    TaggedText file{FILE_TAG_KEYED, {}};
    for (const std::string &line : Lines(text)) {
        if (line.size() >= TAGGED_LINE_BYTES) continue;
        if (line.empty() || line[0] != '@') {
            AddTaggedLine(file, line);
            continue;
        }
        std::vector<i32> row;
        for (const char *c = line.c_str() + 1; *c && row.size() < 255;) {
            row.push_back((i32)strtol(c, nullptr, 10));
            const char *comma = strchr(c, ',');
            if (!comma) break;
            c = comma + 1;
        }
        AddTaggedRow(file, row);
    }
    return WriteTaggedText(name, file);
}

enum Form { AS_IS, TAGGED_FROM_TEXT, IN_DATA_DIRECTORY };

bool Write(Form form, const char *name, const std::string &text) {
    if (form == TAGGED_FROM_TEXT) return WriteTagged(name, text);
    return WriteScratchFile(name, text.data(), text.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    mkdir("sub", 0755);
    WriteScratchFile("config3D.dat", "MaxTCoords 120\nMeshNum 1\nMeshX 16\nMeshY 16\n", 44);
    if (Open3d(600, 300, 40, 24, 40, 16, 8, 64, 256, 64, "config3D.dat") != 0) abort();
    MakeTextures();
    B.usage = QMallocUsage();
    B.tcoords = TCoordNext;
    B.meshNext = MeshRamNext;
    B.meshLeft = MeshRamLeft;
    if (!getcwd(B.cwd, sizeof B.cwd)) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text((const char *)data, size);
    Form form = AS_IS;
    if (text.rfind("@T\n", 0) == 0) form = TAGGED_FROM_TEXT;
    if (text.rfind("@D\n", 0) == 0) form = IN_DATA_DIRECTORY;
    if (form != AS_IS) text.erase(0, 3);
    std::string included;
    size_t split = text.find("\n@@\n");
    if (split != std::string::npos) {
        included = text.substr(split + 4);
        text.resize(split + 1);
    }
    const bool inSub = form == IN_DATA_DIRECTORY;
    if (!Write(form, inSub ? "sub/f.obs" : "f.obs", text)) return 0;
    if (!Write(form, inSub ? "sub/g.obs" : "g.obs", included)) return 0;
    if (inSub) SystemFlags |= SF_DATA_DIRECTORY;
    i16 result = ReadRom(inSub ? "sub\\f.obs" : "f.obs");
    SystemFlags &= ~SF_DATA_DIRECTORY;
    if (result != 0 && result != -1) abort();
    CheckShapes();

    FreeAllRomObjects();
    if (NextRomObject(nullptr) || QMallocUsage() != B.usage) abort();
    TCoordNext = B.tcoords;
    MeshRamNext = B.meshNext;
    MeshRamLeft = B.meshLeft;
    CurrentLandscape = nullptr;
    ResetFuzzEngine();
    return 0;
}
