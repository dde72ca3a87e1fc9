// Engine utilities that live beside the network layer: a byte swap, a bit
// index, the drive routines over the one drive C the host has, and constants.
#include <cstring>
#include "engine/core/system.h"
#include "platform/net_pipes.h"
#include "platform/platform.h"

u16 SwapBytes16(u16 value) {
    return (u16)((value >> 8) | (value << 8));
}

// A negative value's highest set bit is its sign bit.
i32 HighestBitIndex(i32 value) {
    u32 bits = (u32)value;
    if (!bits) return -1;
    i32 index = 0;
    while (bits >>= 1) ++index;
    return index;
}

static bool DriveC(char letter) {
    return letter == 'C' || letter == 'c';
}

i32 GetDriveDirectory(char letter, char *buffer) {
    if (!DriveC(letter) || !buffer) return -1;
    WGetCurrentDirectory(buffer);
    return 0;
}

char GetCurrentDrive() {
    return 'C';
}

i32 SetCurrentDrive(char letter) {
    return DriveC(letter) ? 0 : -1;
}

u32 GetSystemFlags() {
    return SystemFlags;
}

i32 GetOneThousand() {
    return 1000;
}

i32 NullOperation(i32) {
    return 0;
}

i32 AlwaysOne() {
    return 1;
}
