// Reading PCM ".wav" files: the checks every sound and CD track load makes.
#pragma once
#include <cstddef>
#include "platform/host/host.h"

// Accepts "RIFF" ... "WAVE" with a "fmt " chunk of PCM, 1 or 2 channels, 8 or 16
// bits and a "data" chunk after it, both found by walking the chunks (others are
// passed over). The data length is cut to the bytes present and to whole frames.
// false for anything else.
bool ParseWav(const u8 *bytes, size_t size, HostSoundFormat *format, const u8 **data, u32 *length);
