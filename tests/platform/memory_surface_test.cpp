// Surfaces in plain memory: line pitch, refused descriptions, which buffer a
// lock reaches, fills that stay inside their rectangle, and loss and restore.
#include <cstring>
#include <gtest/gtest.h>
#include "platform/host/memory_surface.h"

namespace {

// Checks a pixel surface of one or two memory buffers by calling its functions directly, without a
// host driver or the engine fixture. MemorySurfaceCreate lays the buffers out from a description,
// for which Desc leaves the three fields before the buffer count at zero. Lock and fill then name
// the front or the back, and a flip exchanges which memory each name reaches. Loss is brought
// about by setting the lost flag by hand. Besides return codes, the tests look straight into the
// pitch, the shown index and the bytes.
HostSurfaceDesc Desc(u16 width, u16 height, u16 bits, u32 buffers) {
    return HostSurfaceDesc{width, height, bits, 0, 0, 0, buffers};
}

TEST(MemorySurfaceTest, PitchIsPaddedThenAligned) {
    // Pitch is the bytes of a row plus the padding, rounded up to a multiple of align: 5 pixels of
    // 16 bits take 10 bytes, so 12. The last case fixes the order: 3 + 2 = 5 rounds up to 8, while
    // aligning first would give 6.
    struct Case {
        u16 width, bits;
        u32 padding, align, pitch;
    } cases[] = {
        {10, 8, 16, 1, 26}, {3, 8, 0, 4, 4},   {5, 16, 0, 4, 12},
        {3, 24, 0, 4, 12},  {4, 32, 0, 4, 16}, {3, 8, 2, 4, 8},
    };
    for (const Case &c : cases) {
        MemorySurface s{};
        ASSERT_EQ(MemorySurfaceCreate(&s, Desc(c.width, 2, c.bits, 1), c.padding, c.align),
                  HOST_OK);
        EXPECT_EQ(s.pitch, c.pitch) << c.width << "x" << c.bits;
        EXPECT_NE(s.memory[0], nullptr);
        EXPECT_EQ(s.memory[1], nullptr);
    }
}

TEST(MemorySurfaceTest, BadDescriptionsAreRefused) {
    // Each entry breaks a single rule, so no refusal can hide behind another.
    const HostSurfaceDesc bad[] = {
        Desc(0, 4, 8, 1),  Desc(4, 0, 8, 1), Desc(4, 4, 0, 1),
        Desc(4, 4, 40, 1), Desc(4, 4, 8, 0), Desc(4, 4, 8, 3),
    };
    for (const HostSurfaceDesc &d : bad) {
        MemorySurface s{};
        EXPECT_EQ(MemorySurfaceCreate(&s, d, 0, 1), HOST_FAILED)
            << d.width << "x" << d.height << "x" << d.bits << " buffers " << d.buffers;
    }
}

TEST(MemorySurfaceTest, FlipSwapsWhatFrontAndBackReach) {
    MemorySurface s{};
    ASSERT_EQ(MemorySurfaceCreate(&s, Desc(4, 4, 8, 2), 0, 1), HOST_OK);
    u8 *front, *back;
    u32 pitch;
    ASSERT_EQ(MemorySurfaceLock(s, HOST_FRONT, &front, &pitch), HOST_OK);
    ASSERT_EQ(MemorySurfaceLock(s, HOST_BACK, &back, &pitch), HOST_OK);
    EXPECT_NE(front, back);
    ASSERT_EQ(MemorySurfaceFlip(s), HOST_OK);
    u8 *p;
    ASSERT_EQ(MemorySurfaceLock(s, HOST_FRONT, &p, &pitch), HOST_OK);
    EXPECT_EQ(p, back);
    ASSERT_EQ(MemorySurfaceLock(s, HOST_BACK, &p, &pitch), HOST_OK);
    EXPECT_EQ(p, front);

    MemorySurface single{};
    // With one buffer there is no back to lock or fill, and nothing to flip to.
    ASSERT_EQ(MemorySurfaceCreate(&single, Desc(4, 4, 8, 1), 0, 1), HOST_OK);
    EXPECT_EQ(MemorySurfaceLock(single, HOST_BACK, &p, &pitch), HOST_FAILED);
    EXPECT_EQ(MemorySurfaceFlip(single), HOST_FAILED);
    EXPECT_EQ(MemorySurfaceFill(single, HOST_BACK, 0, 0, 1, 1, 1), HOST_FAILED);
}

// Colours are stored low byte first; neither the line padding nor anything
// outside the rectangle is touched, and a rectangle not wholly inside is refused.
TEST(MemorySurfaceTest, FillStaysInsideItsRectangle) {
    MemorySurface s{};
    ASSERT_EQ(MemorySurfaceCreate(&s, Desc(4, 3, 16, 1), 2, 1), HOST_OK);
    ASSERT_EQ(s.pitch, 10u);
    // Rectangles are left, top, right, bottom, with right and bottom exclusive. The last two are
    // empty and upside down; they are refused as well, not ignored.
    const i32 refused[][4] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, 5, 2},
                              {0, 0, 2, 4},  {2, 0, 2, 2},  {0, 2, 2, 1}};
    for (const auto &r : refused)
        EXPECT_EQ(MemorySurfaceFill(s, HOST_FRONT, r[0], r[1], r[2], r[3], 0xABCD), HOST_FAILED);
    // Right 4 and bottom 3 equal the surface size and are still inside. Columns 1 to 3 cover bytes
    // 2 to 7 of each ten-byte line. Comparing all 30 bytes also shows that the refused fills wrote
    // nothing.
    ASSERT_EQ(MemorySurfaceFill(s, HOST_FRONT, 1, 1, 4, 3, 0xABCD), HOST_OK);
    const u8 expected[30] = {
        0, 0, 0,    0,    0,    0,    0,    0,    0, 0, //
        0, 0, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0, 0, //
        0, 0, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0, 0,
    };
    EXPECT_EQ(memcmp(s.memory[0].get(), expected, sizeof expected), 0);
}

TEST(MemorySurfaceTest, LostSurfaceRefusesUntilRestoredCleared) {
    MemorySurface s{};
    ASSERT_EQ(MemorySurfaceCreate(&s, Desc(2, 2, 8, 2), 0, 1), HOST_OK);
    ASSERT_EQ(MemorySurfaceFill(s, HOST_BACK, 0, 0, 2, 2, 7), HOST_OK);
    ASSERT_EQ(MemorySurfaceRestore(s), HOST_OK); // not lost: pixels kept
    // Before any flip memory[1] is the back buffer, and with a pitch of 2 byte 3 is its last
    // pixel.
    EXPECT_EQ(s.memory[1][3], 7);

    s.lost = true;
    u8 *p;
    u32 pitch;
    EXPECT_EQ(MemorySurfaceIsLost(s), HOST_SURFACE_LOST);
    EXPECT_EQ(MemorySurfaceLock(s, HOST_FRONT, &p, &pitch), HOST_SURFACE_LOST);
    EXPECT_EQ(MemorySurfaceFlip(s), HOST_SURFACE_LOST);
    EXPECT_EQ(MemorySurfaceFill(s, HOST_FRONT, 0, 0, 1, 1, 1), HOST_SURFACE_LOST);
    // The refused flip must not have changed which buffer is shown.
    EXPECT_EQ(s.shown, 0u);
    ASSERT_EQ(MemorySurfaceRestore(s), HOST_OK);
    EXPECT_EQ(MemorySurfaceIsLost(s), HOST_OK);
    EXPECT_EQ(s.memory[1][3], 0);
}

} // namespace
