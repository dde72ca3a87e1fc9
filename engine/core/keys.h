// Key state, the 24-entry key ring and the scan-code-to-character table.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 KEYRING_SIZE = 24;

extern u8 KeyState[256];
extern u8 KeyRing[KEYRING_SIZE];
extern u16 KeyRingTail, KeyRingHead;
extern const u8 ScanToChar[256];

enum : u8 {
    SC_ESCAPE = 1,
    SC_Q = 16,
    SC_Y = 21,
    SC_ENTER = 28,
    SC_N = 49,
    SC_SPACE = 57,
};

i32 OpenKeyboard();
i32 CloseKeyboard();
i32 KeyboardOpen();
i8 KeyDown(u8 scan);
u16 GetKey();
u16 WaitForKey(u8 scan);
i32 KeyHit();
void DiscardKeys();
i32 ConsoleKeyHit();
u16 ConsoleGetKey();
// Scan code of a console character (letters, digits, the keys the engine asks for).
u8 ConsoleCharToScan(i32 ch);
// The next key as a scan code, from the key ring or, without the platform
// keyboard, from the console; a console at the end of its input gives atEnd
// (the answer that is safe when nobody can type any more).
u8 ReadScanCode(u8 atEnd);
u8 KeyboardStatus();
void ClearKeyRing();
