// Guarded raster targets for the renderer's tests: a heap surface at 1, 2 or 4
// bytes per pixel with canary rows above and below and canary bytes after each
// row, drawn through an inner port; texel blocks of exactly their size so that
// AddressSanitizer sees any read past a texture; a test palette whose green is
// the index; RGB conversion for pictures.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "engine/core/system.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/colour_convert.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/primitives.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster.h"
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/raster_state.h"
#include "engine/render3d/scan_convert.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"
#include "tests/support/fixture.h"
#include "tools/png/png.h"

namespace raster_test {

constexpr i32 GUARD_ROWS = 64;
constexpr u32 GUARD_BYTES = 16;

// The test palette: green is the index, so an 8-bit picture shows its indices;
// red and blue run the other ways so that no two entries share a colour.
inline u8 TestRed(u32 i) {
    return (u8)(i * 7 + 31);
}
inline u8 TestGreen(u32 i) {
    return (u8)i;
}
inline u8 TestBlue(u32 i) {
    return (u8)(255 - i);
}

// Texture planes of the test palette for a surface of `bytes` per pixel: full
// 8-bit components, or reduced to 5-6-5 fields for 16-bit surfaces.
inline const u8 (*TestPlanes(u32 bytes))[256] {
    static u8 full[3][256], reduced[3][256];
    for (u32 i = 0; i < 256; ++i) {
        full[0][i] = TestRed(i), full[1][i] = TestGreen(i), full[2][i] = TestBlue(i);
        reduced[0][i] = TestRed(i) >> 3, reduced[1][i] = TestGreen(i) >> 2, reduced[2][i] = TestBlue(i) >> 3;
    }
    return bytes == 2 ? reduced : full;
}

// The 8-bit shading tables the tests install: table k moves colour c to
// c + 8k, so every level of every colour is told apart.
inline u8 TestShade(u32 level, u32 c) {
    return (u8)(c + 8 * level);
}
inline void LoadTestPaletteTables() {
    static u8 tables[32][256];
    for (u32 k = 0; k < 32; ++k) {
        for (u32 c = 0; c < 256; ++c) tables[k][c] = TestShade(k, c);
        Raster.PaletteTables[k] = tables[k];
    }
}

// A heap block of exactly the bytes asked for.
struct Block {
    std::unique_ptr<u8[]> bytes;
    size_t size = 0;
    explicit Block(size_t n) : bytes(new u8[n ? n : 1]), size(n) {}
    u8 *data() { return bytes.get(); }
};

// The shiny table as the 3D layer builds it: 128 zeros, the brightness curve
// 255 x ((e^(i/256) - 1) / (e - 1))^2, then 255 to the end; in a block of its
// 512 bytes.
inline std::unique_ptr<Block> MakeShinyTable() {
    auto t = std::make_unique<Block>(512);
    for (u32 i = 0; i < 512; ++i) {
        double x = i < 128 ? 0 : i >= 384 ? 1 : (std::exp((i - 128) / 256.0) - 1) / (std::exp(1.0) - 1);
        t->data()[i] = i >= 384 ? 255 : (u8)(255 * x * x);
    }
    return t;
}

// A texture whose rows are 1 << shift texels apart, in a block that ends with
// the last texel of its last row.
struct Texels {
    i32 width, height;
    u32 shift, texelBytes;
    Block block;
    Texels(i32 w, i32 h, u32 s, u32 tb)
        : width(w), height(h), shift(s), texelBytes(tb),
          block((((size_t)(h - 1) << s) + (size_t)w) * tb) {
        memset(block.data(), 0, block.size);
    }
    void Set(i32 x, i32 y, u32 t) {
        u8 *p = block.data() + (((size_t)y << shift) + (size_t)x) * texelBytes;
        if (texelBytes == 2) {
            u16 v = (u16)t;
            memcpy(p, &v, 2);
        } else {
            *p = (u8)t;
        }
    }
    template <class F> void FillWith(F texel) {
        for (i32 y = 0; y < height; ++y)
            for (i32 x = 0; x < width; ++x) Set(x, y, texel(x, y));
    }
    // Makes this the polygon's texture in the rasteriser state.
    void Use() const {
        Raster.Texels = block.bytes.get();
        Raster.RowShift = shift;
        Raster.TextureWidth = width;
        Raster.TextureHeight = height;
    }
};

class Surface {
  public:
    Surface(i32 width, i32 height, u32 bytes)
        : width_(width), height_(height), bytes_(bytes), line_(width * bytes + GUARD_BYTES),
          block_((size_t)line_ * (height + 2 * GUARD_ROWS)) {
        for (size_t i = 0; i < block_.size; ++i) block_.data()[i] = Canary(i);
        Clear(0);
        SetPort(0, 0, width - 1, height - 1);
    }

    i32 Width() const { return width_; }
    i32 Height() const { return height_; }
    u32 Bytes() const { return bytes_; }
    u32 LineBytes() const { return line_; }
    u8 *Origin() { return block_.data() + (size_t)GUARD_ROWS * line_; }
    const u8 *Origin() const { return block_.bytes.get() + (size_t)GUARD_ROWS * line_; }
    u8 *Row(i32 y) { return Origin() + (size_t)y * line_; }
    u8 *Address(i32 x, i32 y) { return Row(y) + (size_t)x * bytes_; }

    u32 Get(i32 x, i32 y) const {
        const u8 *p = Origin() + (size_t)y * line_ + (size_t)x * bytes_;
        u32 v = 0;
        memcpy(&v, p, bytes_);
        return v;
    }
    void Set(i32 x, i32 y, u32 v) { memcpy(Address(x, y), &v, bytes_); }
    void Clear(u32 v) {
        for (i32 x = 0; x < width_; ++x) Set(x, 0, v);
        for (i32 y = 1; y < height_; ++y) memcpy(Row(y), Row(0), (size_t)width_ * bytes_);
    }
    template <class F> void FillWith(F pixel) {
        for (i32 y = 0; y < height_; ++y)
            for (i32 x = 0; x < width_; ++x) Set(x, y, pixel(x, y));
    }

    // The inner port, inclusive, in surface columns and rows: the clip box of
    // the rasteriser state and of the drawing state, which also draws here.
    void SetPort(i32 left, i32 top, i32 right, i32 bottom) {
        portLeft_ = left, portTop_ = top, portRight_ = right, portBottom_ = bottom;
        Raster.PortLeft = left, Raster.PortTop = top;
        Raster.ClipRight = right, Raster.ClipBottom = bottom;
        Raster.LineBytes = line_;
        ::PortLeft = left, ::PortTop = top, ::ClipRight = right, ::ClipBottom = bottom;
        ::LineBytes = line_;
        ::PixelBytes = bytes_;
        ::DrawBuffer = Origin();
    }
    bool InPort(i32 x, i32 y) const {
        return x >= portLeft_ && x <= portRight_ && y >= portTop_ && y <= portBottom_;
    }

    // Points the state at row y for a span from 20.12 column a to column b.
    void SpanRow(i32 y, i32 a, i32 b) {
        Raster.RasterRow = Row(y);
        Raster.LeftX = a, Raster.RightX = b;
    }
    // Points the state at column x for a column filler.
    void ColumnAt(i32 x) { Raster.RasterRow = Origin() + (size_t)x * bytes_; }

    bool GuardsIntact() const {
        const u8 *b = block_.bytes.get();
        size_t top = (size_t)GUARD_ROWS * line_;
        for (size_t i = 0; i < top; ++i)
            if (b[i] != Canary(i)) return false;
        for (size_t i = block_.size - top; i < block_.size; ++i)
            if (b[i] != Canary(i)) return false;
        for (i32 y = 0; y < height_; ++y) {
            size_t tail = top + (size_t)y * line_ + (size_t)width_ * bytes_;
            for (size_t i = tail; i < tail + GUARD_BYTES; ++i)
                if (b[i] != Canary(i)) return false;
        }
        return true;
    }

    // FNV-1a over every pixel outside the port.
    u64 OutsideChecksum() const {
        u64 h = 1469598103934665603ull;
        for (i32 y = 0; y < height_; ++y)
            for (i32 x = 0; x < width_; ++x) {
                if (InPort(x, y)) continue;
                h = (h ^ Get(x, y)) * 1099511628211ull;
            }
        return h;
    }

    // 8-bit red, green and blue of a pixel: through the test palette at one
    // byte, widened 5-6-5 at two, 0x00RRGGBB at four.
    void RgbOf(i32 x, i32 y, u8 *rgb) const {
        u32 v = Get(x, y);
        if (bytes_ == 1) {
            rgb[0] = TestRed(v), rgb[1] = TestGreen(v), rgb[2] = TestBlue(v);
        } else if (bytes_ == 2) {
            u32 r = v >> 11, g = v >> 5 & 63, b = v & 31;
            rgb[0] = (u8)(r << 3 | r >> 2), rgb[1] = (u8)(g << 2 | g >> 4), rgb[2] = (u8)(b << 3 | b >> 2);
        } else {
            rgb[0] = (u8)(v >> 16), rgb[1] = (u8)(v >> 8), rgb[2] = (u8)v;
        }
    }
    RgbImage Rgb() const {
        RgbImage image;
        image.width = width_, image.height = height_;
        image.pixels.resize((size_t)width_ * height_ * 3);
        for (i32 y = 0; y < height_; ++y)
            for (i32 x = 0; x < width_; ++x) RgbOf(x, y, &image.pixels[((size_t)y * width_ + x) * 3]);
        return image;
    }

    // Number of pixels that differ from another surface of the same size.
    i32 Differences(const Surface &other) const {
        i32 n = 0;
        for (i32 y = 0; y < height_; ++y)
            for (i32 x = 0; x < width_; ++x) n += Get(x, y) != other.Get(x, y);
        return n;
    }

  private:
    static u8 Canary(size_t i) { return (u8)(0xA5 ^ (i * 131) ^ (i >> 8)); }

    i32 width_, height_;
    u32 bytes_, line_;
    Block block_;
    i32 portLeft_ = 0, portTop_ = 0, portRight_ = 0, portBottom_ = 0;
};

// Opens the system as the renderer's runs do for a pixel size (16-bit: 5-6-5
// planes and the component tables; otherwise 8-bit planes and the component
// scale table) and sets the rasteriser state to the test palette and tables.
class RasterTest : public QenTest, public ::testing::WithParamInterface<u32> {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenQuietSystem(GetParam() == 2 ? 0x18 : 0x10), 0);
        Raster = RasterState{};
        LoadTestPaletteTables();
        LoadRasterTexturePalette(TestPlanes(GetParam()));
        shiny = MakeShinyTable();
        Raster.ShineTable = shiny->data();
        Raster.ShineBase = 128;
    }
    u32 Bytes() const { return GetParam(); }

    std::unique_ptr<Block> shiny;
};

// The test palette as 256 RGB triples, for the bitmap palette of test
// textures and for pictures.
inline const u8 *TestPaletteRgb() {
    static u8 rgb[768];
    for (u32 i = 0; i < 256; ++i) rgb[3 * i] = TestRed(i), rgb[3 * i + 1] = TestGreen(i), rgb[3 * i + 2] = TestBlue(i);
    return rgb;
}

// A texture record over an exact texel block. Its colour is palette index
// `colour` with the test palette's components, its bitmap palette the one
// the test registered (PolygonTest::palette).
struct TestTexture {
    std::unique_ptr<Texels> texels;
    Texture record{};
    TestTexture(u16 type, i32 width = 64, i32 height = 32, u32 texelBytes = 1, u16 palette = 0xFFFF) {
        u32 shift = 0;
        while ((2 << shift) <= width) ++shift;
        texels = std::make_unique<Texels>(width, height, shift, texelBytes);
        record.Type = type;
        record.Pixels = record.PixelsCopy = texels->block.data();
        record.Width = (u16)width;
        record.Height = (u16)height;
        record.WidthShift = (u16)shift;
        record.Bits = (u16)(texelBytes * 8);
        record.Palette = palette;
        record.Bitmap = -1;
        SetColour(100);
    }
    void SetColour(u8 index) {
        record.Colour = index;
        record.Red = TestRed(index), record.Green = TestGreen(index), record.Blue = TestBlue(index);
    }
    template <class F> TestTexture &FillWith(F texel) {
        texels->FillWith(texel);
        return *this;
    }
    Texture *operator->() { return &record; }
    Texture *get() { return &record; }
};

// A polygon node built vertex by vertex over arrays of exactly its vertex
// count. Node() measures TopVertex and Bottom as ClipAndDrawPolygon does (the
// first vertex above the least row so far is the top; rows truncated), with
// nothing clipped; Draw() hands the node to PolygonRoutine.
class TestPolygon {
  public:
    explicit TestPolygon(Texture *texture, u8 shade = 255, u16 flags = 0) {
        node_.Texture = texture;
        node_.Shade = shade;
        node_.PolygonFlags = flags;
        node_.MidDepth = 100;
    }
    explicit TestPolygon(TestTexture *texture, u8 shade = 255, u16 flags = 0)
        : TestPolygon(&texture->record, shade, flags) {}
    // x, y in window pixels, u and v as fractions of the texture.
    TestPolygon &Vertex(float x, float y, float u = 0, float v = 0, u8 intensity = 255, float z = 100,
                        u8 shine = 0) {
        ScreenVertex p{};
        p.X = x, p.Y = y, p.Z = z;
        p.Intensity = intensity, p.Shine = shine;
        points_.push_back(p);
        coords_.push_back(TCoord{u, v});
        return *this;
    }
    TestPolygon &Tag(u8 tag) {
        node_.Tag = tag;
        return *this;
    }
    TestPolygon &Depth(float mid) {
        node_.MidDepth = mid;
        return *this;
    }
    // The texture offsets, or a textured line's widths at its two ends.
    TestPolygon &Extras(u16 a, u16 b) {
        node_.ExtraA = a, node_.ExtraB = b;
        return *this;
    }
    // The coordinates as drawn, which converters only read.
    const std::vector<TCoord> &Coords() const { return coords_; }
    const TCoord *NodeCoords() const { return tcoords_.get(); }
    PolygonNode *Node() {
        size_t n = points_.size();
        vertices_.reset(new ScreenVertex[n ? n : 1]);
        tcoords_.reset(new TCoord[n ? n : 1]);
        std::copy(points_.begin(), points_.end(), vertices_.get());
        std::copy(coords_.begin(), coords_.end(), tcoords_.get());
        node_.VertexCount = (u16)n;
        node_.Vertices = vertices_.get();
        node_.TCoords = tcoords_.get();
        i32 top = 32767, bottom = -32768;
        node_.TopVertex = 0;
        for (size_t i = 0; i < n; ++i) {
            float y = points_[i].Y;
            if ((float)top > y) top = (i32)y, node_.TopVertex = (u16)i;
            if ((float)bottom < y) bottom = (i32)y;
        }
        node_.Bottom = (i16)bottom;
        return &node_;
    }
    void Draw() { PolygonRoutine(Node()); }

  private:
    PolygonNode node_{};
    std::vector<ScreenVertex> points_;
    std::vector<TCoord> coords_;
    std::unique_ptr<ScreenVertex[]> vertices_;
    std::unique_ptr<TCoord[]> tcoords_;
};

// The per-polygon routine of a pixel size.
inline PolygonRoutineType PlainRoutine(u32 bytes) {
    return bytes == 1 ? DrawPolygon8 : bytes == 2 ? DrawPolygon16 : DrawPolygon32;
}

// The state polygons are drawn in at one pixel size, once the system is open
// for it: the converters registered, the test palette as a bitmap palette
// (returned) and as `record`, the current palette, whose shading tables are
// the test tables, the shiny table, the size's primitives, and
// PolygonRoutine the size's plain routine.
inline u16 LoadPolygonState(u32 bytes, Palette &record, const u8 *shinyTable) {
    InstallRasterConverters();
    u16 palette = AddBitmapPalette(TestPaletteRgb(), 256);
    LoadTestPaletteTables();
    record = Palette{};
    for (u32 k = 0; k < 32; ++k) record.Remap[k] = const_cast<u8 *>(Raster.PaletteTables[k]);
    CurrentPalette = &record;
    ShinyTable = const_cast<u8 *>(shinyTable);
    SelectDrawPrimitives(bytes);
    PolygonRoutine = PlainRoutine(bytes);
    return palette;
}

// What LoadPolygonState set that outlives the system.
inline void ClearPolygonState() {
    CurrentPalette = nullptr;
    ShinyTable = nullptr;
    PolygonRoutine = nullptr;
    CurrentRemapTable = nullptr;
}

// Polygons through the dispatch at one pixel size (LoadPolygonState).
class PolygonTest : public RasterTest {
  protected:
    void SetUp() override {
        RasterTest::SetUp();
        palette = LoadPolygonState(Bytes(), paletteRecord, shiny->data());
        ASSERT_NE(palette, 0xFFFF);
    }
    void TearDown() override {
        ClearPolygonState();
        RasterTest::TearDown();
    }
    // A texture of the test palette.
    std::unique_ptr<TestTexture> MakeTexture(u16 type, i32 width = 64, i32 height = 32, u32 texelBytes = 1) {
        return std::make_unique<TestTexture>(type, width, height, texelBytes, palette);
    }

    u16 palette = 0xFFFF;
    Palette paletteRecord{};
};

// A picture compared with its golden PNG (goldens/<name>.png beside this
// file, or in the directory given). With QEN_UPDATE_GOLDENS=1 the golden is written instead. On a
// mismatch <name>.actual.png and <name>.diff.png (differing pixels white on
// black) are written beside it, and the failure names both, the number of
// differing pixels and the first.
inline std::string GoldenDir() {
    return TestSourceFolder(__FILE__) + "goldens/";
}

inline ::testing::AssertionResult MatchesGolden(const RgbImage &image, const std::string &name,
                                                const std::string &directory = GoldenDir()) {
    std::string path = directory + name + ".png";
    const char *update = getenv("QEN_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        if (!WritePng(path, image)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    RgbImage golden;
    std::string error;
    if (!ReadPng(path, &golden, &error)) return ::testing::AssertionFailure() << path << ": " << error;
    if (golden.width != image.width || golden.height != image.height)
        return ::testing::AssertionFailure() << path << " is " << golden.width << "x" << golden.height
                                             << ", the picture " << image.width << "x" << image.height;
    RgbImage diff = image;
    i32 count = 0, firstX = -1, firstY = -1;
    for (i32 y = 0; y < image.height; ++y)
        for (i32 x = 0; x < image.width; ++x) {
            size_t at = ((size_t)y * image.width + x) * 3;
            bool differs = memcmp(&image.pixels[at], &golden.pixels[at], 3) != 0;
            memset(&diff.pixels[at], differs ? 255 : 0, 3);
            if (differs && count++ == 0) firstX = x, firstY = y;
        }
    if (count == 0) return ::testing::AssertionSuccess();
    std::string actual = directory + name + ".actual.png", difference = directory + name + ".diff.png";
    WritePng(actual, image);
    WritePng(difference, diff);
    return ::testing::AssertionFailure() << count << " pixels differ from " << path << ", the first at (" << firstX
                                         << ", " << firstY << "); wrote " << actual << " and " << difference;
}

} // namespace raster_test
