// Shared set-up of the bitmap and picture tests: an open system whose serious
// reports are answered, and small helpers over the bitmap table.
#pragma once
#include <string>
#include <vector>
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

class BitmapTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenSystem(0x18), 0);
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
        HeadlessClearConsole();
    }
    void TearDown() override {
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }

    // Bytes held by the allocator now.
    static u32 BlockBytes() { return (u32)QMallocUsage(); }

    static std::vector<u8> PixelsOf(u16 n) {
        const Bitmap *b = BitmapPointer(n);
        u32 bytes = (u32)b->Width * b->Height * ((b->Bits + 7) / 8);
        return std::vector<u8>(b->Pixels, b->Pixels + bytes);
    }

    static std::string Text(const std::vector<u8> &bytes) {
        return std::string(bytes.begin(), bytes.end());
    }
};
