// Key state, the key ring filled by the platform, and the console fallback used
// while the platform keyboard is closed.
#include "engine/core/keys.h"
#include <cctype>
#include <cstring>
#include "engine/core/system.h"
#include "platform/platform.h"

// Serves key reads from two sources, chosen per call by SF_KEYBOARD: the ring that Pump has the
// platform fill, or console characters translated to scan codes. OpenKeyboard sets the flag and
// CloseKeyboard clears it, so the same readers work in both states. KeyState is separate from the
// ring and is refreshed by KeyDown.
u8 KeyState[256];
u8 KeyRing[KEYRING_SIZE];
u16 KeyRingTail, KeyRingHead;

// Characters of the set-1 scan codes below 88; the extended keys give 0.
const u8 ScanToChar[256] = {
    0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8,   9,
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '[', ']', 13,  0,   'A', 'S',
    'D', 'F', 'G', 'H', 'J', 'K', 'L', ';', '\'', '`', 0,  '\\', 'Z', 'X', 'C', 'V',
    'B', 'N', 'M', ',', '.', '?', 0,   0,   0,   ' ', 0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   '7', '8', '9', 0,   '4', '5', '6', 0,   0,
    4,
};

namespace {

struct KeyboardState {
    u8 status;
};
KeyboardState K;

// Equal indexes mean empty, so 24 unread entries would look like none.
bool RingEmpty() { return KeyRingTail == KeyRingHead; }

u8 TakeFromRing() {
    u8 scan = KeyRing[KeyRingTail];
    KeyRingTail = (u16)((KeyRingTail + 1) % KEYRING_SIZE);
    return scan;
}

void Pump() { WReadKeyBuffer(KeyRing, &KeyRingTail, &KeyRingHead); }

} // namespace

void ClearKeyRing() {
    memset(KeyRing, 0, sizeof KeyRing);
    KeyRingTail = KeyRingHead = 0;
}

i32 OpenKeyboard() {
    i32 result = WOpenKeyboard();
    // State is reset only on success; after a failure the flag stays as it was.
    if (result == 0) {
        memset(KeyState, 0, sizeof KeyState);
        ClearKeyRing();
        K.status = 0;
        SystemFlags |= SF_KEYBOARD;
    }
    return result;
}

i32 CloseKeyboard() {
    SystemFlags &= ~SF_KEYBOARD;
    return 0;
}

i32 KeyboardOpen() { return (SystemFlags & SF_KEYBOARD) ? 1 : 0; }

i8 KeyDown(u8 scan) {
    WGetKeyState(KeyState);
    return (i8)KeyState[scan];
}

u8 ConsoleCharToScan(i32 ch) {
    if (ch < 0) return 0;  // end of input: any key
    // The table holds capitals, so 'a' becomes 'A' and gives 30. The lowest match wins: '7' gives
    // 8, not the keypad's 71.
    ch = toupper(ch);
    if (ch == 27) return SC_ESCAPE;
    if (ch == '\n' || ch == '\r') return SC_ENTER;
    for (u32 scan = 1; scan < 88; ++scan)
        if (ScanToChar[scan] == ch) return (u8)scan;
    return 0;
}

u16 ConsoleGetKey() {
    i32 ch = WConsoleReadChar();
    u8 scan = ConsoleCharToScan(ch);
    if (ch < 0) return 0xFFFF;
    // The character keeps its case above the scan code: 'a' gives 0x611E.
    return (u16)(((u16)(u8)ch << 8) | scan);
}

i32 ConsoleKeyHit() { return WConsoleCharWaiting(); }

u16 GetKey() {
    if (!(SystemFlags & SF_KEYBOARD)) return (u16)WConsoleReadChar(); // 0xFFFF at the end
    // A key already queued returns as its sign-extended scan code, without the character that a
    // waited-for key carries in the high byte.
    if (!RingEmpty()) return (u16)(i16)(i8)TakeFromRing();
    while (RingEmpty()) Pump();
    u8 scan = TakeFromRing();
    return (u16)(ScanToChar[scan] << 8 | scan);
}

u16 WaitForKey(u8 scan) {
    if (!(SystemFlags & SF_KEYBOARD)) return ConsoleGetKey();
    for (;;) {
        Pump();
        while (!RingEmpty()) {
            u8 got = TakeFromRing();
            // Keys that do not match are dropped; 0 accepts any key.
            if (scan == 0 || got == scan) return (u16)(ScanToChar[got] << 8 | got);
        }
    }
}

i32 KeyHit() {
    if (!(SystemFlags & SF_KEYBOARD)) return ConsoleKeyHit();
    Pump();
    return RingEmpty() ? 0 : 1;
}

void DiscardKeys() {
    if (!(SystemFlags & SF_KEYBOARD)) {
        // A console at the end of its input may still say a character waits.
        while (ConsoleKeyHit())
            if (WConsoleReadChar() < 0) break;
        return;
    }
    Pump();
    while (!RingEmpty()) {
        TakeFromRing();
        // Pumping after each removal also drains keys that arrive meanwhile.
        Pump();
    }
}

u8 ReadScanCode(u8 atEnd) {
    // The low byte is the scan code in both forms GetKey returns here.
    if (SystemFlags & SF_KEYBOARD) return (u8)GetKey();
    i32 ch = WConsoleReadChar();
    return ch < 0 ? atEnd : ConsoleCharToScan(ch);
}

u8 KeyboardStatus() { return K.status; }
