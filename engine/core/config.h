// Engine settings: built-in defaults, the "config.dat" reader and the key parsers
// shared by every key file of the engine and the game.
#pragma once
#include "engine/core/qtypes.h"

extern i32 SerialSpeed, SerialTimeoutReceive, SerialTimeoutSend;
extern i32 LoudPipesOpen, LoudPipesVerify, LoudPipes, VerifyLoopCount;
extern i32 JoystickTimeout, JoystickTimeout1, JoystickTimeout2;
extern i32 JoystickTolerance, JoystickTolerance1, JoystickTolerance2;
extern i32 TimeoutErrors, MaxBbms, Warnings, ErrorSetsPalette, WaitCTS, IpxSpeed;
extern i32 SendPipeDelay, ReceivePipeDelay, MaxBitmapPalettes, MinorCount;
extern i32 Windowed, Console;
extern char WindowTitle[64];
extern i32 Host, PacketsGuaranteed, ZBuffer;
extern u32 ColRMask, ColGMask, ColBMask, ColAMask;
extern i32 ColBits, ColABits;
extern i32 ColourKeying, BufferWait, Dithering, Blurring;
extern i32 Filter[8];
extern float FogStart, FogEnd;
extern i32 Fogging, Perspective, Gouraud;
extern u32 FogColour;
extern i32 FogValue, DefaultFilters, SelectiveColourKeying, ChooseDevice;
extern i32 DefaultDisplayDevice, NumNetworkBuffers;
extern i32 SoundMaskEnable, ASoundMask, BSoundMask;
extern i32 MallocLog, FileLog, ErrorLog;

// 16-bit colour key of transparent pixels (0xF81F, or 0x7C1F in 5-5-5 modes).
extern u16 ColourKey;

i16 SetDefaults();
i16 ReadSystemConfig(const char *name);

i16 FindConfigKey(const char *key, const char *line);
i16 ParseConfigInt(const char *line, const char *key, u32 *target);
i16 ParseConfigFloat(const char *line, const char *key, float *target);
i16 ParseConfigString(const char *line, const char *key, char *target, u32 capacity = 0xFFFFFFFF);
i16 ParseConfigWord(const char *line, const char *key, u16 *target);
i16 ParseConfigBool(const char *value, u32 *target);

// Hooks for the display side's state words that SetDefaults resets; the
// display layer installs its own reset when it is linked in.
typedef void (*DefaultsHook)();
void SetDisplayDefaultsHook(DefaultsHook hook);
