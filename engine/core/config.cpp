// Engine settings: defaults, the "config.dat" reader and the key parsers that
// every key file of the engine and the game shares.
#include "engine/core/config.h"
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <strings.h>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/system.h"
#include "engine/display2d/screen_mode.h"
#include "platform/platform.h"

// Keeps the engine's settings in plain globals, gives them defaults and lets the lines of a key
// file overwrite them. SetDefaults writes the settings anew, so it must run before
// ReadSystemConfig or the values read would be lost. ReadSystemConfig offers each line to each key
// in turn; a parser whose key doesn't match leaves its target alone. The parsers find their value
// through ValueOf, which relies on FindConfigKey. The log keys are also mirrored as bits in
// SystemFlags.
i32 SerialSpeed, SerialTimeoutReceive, SerialTimeoutSend;
i32 LoudPipesOpen, LoudPipesVerify, LoudPipes, VerifyLoopCount;
i32 JoystickTimeout, JoystickTimeout1, JoystickTimeout2;
i32 JoystickTolerance, JoystickTolerance1, JoystickTolerance2;
// Warnings and MinorCount start with the values SetDefaults gives them, so they hold before it has
// run.
i32 TimeoutErrors, MaxBbms, Warnings = 2, ErrorSetsPalette, WaitCTS, IpxSpeed;
i32 SendPipeDelay, ReceivePipeDelay, MaxBitmapPalettes, MinorCount = 20;
i32 Windowed, Console = 1;
char WindowTitle[64] = "QEN";
i32 Host, PacketsGuaranteed, ZBuffer;
// Five bits of red on top, six of green, five of blue: 16 in all, as ColBits says, with none left
// for alpha.
u32 ColRMask = 0xF800, ColGMask = 0x07E0, ColBMask = 0x001F, ColAMask = 0;
i32 ColBits = 16, ColABits = 0;
i32 ColourKeying, BufferWait, Dithering, Blurring;
i32 Filter[8];
float FogStart, FogEnd;
i32 Fogging, Perspective, Gouraud;
u32 FogColour;
i32 FogValue, DefaultFilters, SelectiveColourKeying, ChooseDevice;
i32 DefaultDisplayDevice, NumNetworkBuffers;
i32 SoundMaskEnable, ASoundMask, BSoundMask;
i32 MallocLog, FileLog, ErrorLog;
// Full red and full blue in the masks above: 0xF800 | 0x001F.
u16 ColourKey = 0xF81F;

namespace {

struct ConfigState {
    // Null until SetDisplayDefaultsHook is called; SetDefaults tests for that.
    DefaultsHook displayDefaults;
};
ConfigState C;

// The integer keys of "config.dat" in the order every line is tested against them.
struct IntKey {
    const char *key;
    i32 *target;
};
// The keys are split into three tables because the title and the two fog distances, which are not
// integers, are tested between them.
const IntKey INT_KEYS_BEFORE_TITLE[] = {
    {"SerialSpeed", &SerialSpeed},
    {"SerialTimeoutReceive", &SerialTimeoutReceive},
    {"SerialTimeoutSend", &SerialTimeoutSend},
    {"LoudPipesOpen", &LoudPipesOpen},
    {"LoudPipesVerify", &LoudPipesVerify},
    {"LoudPipes", &LoudPipes},
    {"VerifyLoopCount", &VerifyLoopCount},
    {"JoystickTimeout", &JoystickTimeout},
    {"JoystickTimeout1", &JoystickTimeout1},
    {"JoystickTimeout2", &JoystickTimeout2},
    {"JoystickTolerance", &JoystickTolerance},
    {"JoystickTolerance1", &JoystickTolerance1},
    {"JoystickTolerance2", &JoystickTolerance2},
    {"TimeoutErrors", &TimeoutErrors},
    {"MaxBbms", &MaxBbms},
    {"Warnings", &Warnings},
    {"ErrorSetsPalette", &ErrorSetsPalette},
    {"WaitCTS", &WaitCTS},
    {"IpxSpeed", &IpxSpeed},
    {"SendPipeDelay", &SendPipeDelay},
    {"ReceivePipeDelay", &ReceivePipeDelay},
    {"MaxBitmapPalettes", &MaxBitmapPalettes},
    {"MinorCount", &MinorCount},
    {"Windowed", &Windowed},
    {"Console", &Console},
};
// The masks are u32, cast to fit the table. ParseInts casts each target back to u32, so all 32
// bits arrive unchanged.
const IntKey INT_KEYS_BEFORE_FOG[] = {
    {"Host", &Host},
    {"PacketsGuaranteed", &PacketsGuaranteed},
    {"ZBuffer", &ZBuffer},
    {"ColRMask", (i32 *)&ColRMask},
    {"ColGMask", (i32 *)&ColGMask},
    {"ColBMask", (i32 *)&ColBMask},
    {"ColAMask", (i32 *)&ColAMask},
    {"ColBits", &ColBits},
    {"ColABits", &ColABits},
    {"ColourKeying", &ColourKeying},
    {"BufferWait", &BufferWait},
    {"Dithering", &Dithering},
    {"Blurring", &Blurring},
    {"Filter0", &Filter[0]},
    {"Filter1", &Filter[1]},
    {"Filter2", &Filter[2]},
    {"Filter3", &Filter[3]},
    {"Filter4", &Filter[4]},
    {"Filter5", &Filter[5]},
    {"Filter6", &Filter[6]},
    {"Filter7", &Filter[7]},
};
const IntKey INT_KEYS_AFTER_FOG[] = {
    {"Fogging", &Fogging},
    {"Perspective", &Perspective},
    {"Gouraud", &Gouraud},
    {"FogColour", (i32 *)&FogColour},
    {"FogValue", &FogValue},
    {"DefaultFilters", &DefaultFilters},
    {"SelectiveColourKeying", &SelectiveColourKeying},
    {"ChooseDevice", &ChooseDevice},
    {"DefaultDisplayDevice", &DefaultDisplayDevice},
    {"NumNetworkBuffers", &NumNetworkBuffers},
    {"SoundMaskEnable", &SoundMaskEnable},
    {"ASoundMask", &ASoundMask},
    {"BSoundMask", &BSoundMask},
};

// Reads the value of a line whose key matched; null (after the report) when empty.
const char *ValueOf(const char *line, const char *key) {
    // The key's length is also the place of the separator. In "Warnings=3" sep is 8, line[8] is
    // the separator and the value starts at line[9].
    i16 sep = FindConfigKey(key, line);
    // A line for another key is the normal case and is not reported.
    if (sep < 0) return nullptr;
    // The first test keeps the second from reading past the end of the line. "Warnings=" has a
    // separator but no value and is reported.
    if (line[sep] == 0 || line[sep + 1] == 0) {
        ErrorMessage("Error parsing config file : ", line, 2, 7);
        return nullptr;
    }
    // Points into the caller's line, so it is good just as long as that buffer is unchanged.
    return line + sep + 1;
}

// Decimal in the manner of the standard conversion, through 64 bits and wrapped
// to 32 (so "4294967295" reads as 0xFFFFFFFF and "-1" as -1).
u32 Decimal(const char *value) { return (u32)strtoll(value, nullptr, 10); }

// The whole value must be the word, in either case. For anything else out is left unset, so
// callers must look at the answer first.
bool IsWord(const char *value, u32 *out) {
    static const char *const ON[] = {"true", "yes", "on"};
    static const char *const OFF[] = {"false", "no", "off"};
    for (const char *w : ON)
        if (strcasecmp(value, w) == 0) return *out = 1, true;
    for (const char *w : OFF)
        if (strcasecmp(value, w) == 0) return *out = 0, true;
    return false;
}

// The log keys take the words or a decimal number, and any non-zero value is on.
void ParseLogKey(const char *line, const char *key, i32 *value, u32 bit) {
    const char *v = ValueOf(line, key);
    if (!v) return;
    u32 n;
    if (!IsWord(v, &n)) n = Decimal(v);
    *value = (i32)n;
    // The flag follows zero or non-zero while the setting keeps the number: "FileLog=2" stores 2
    // and sets the bit.
    if (n)
        SystemFlags |= bit;
    else
        SystemFlags &= ~bit;
}

// SessionName and PlayerName go through a 128-byte buffer to the network layer.
void ParseName(const char *line, const char *key, i32 (*hand)(const char *)) {
    char name[128];
    // hand is called just for a matching line with a value; a name of 128 characters or more
    // arrives cut to 127.
    if (ParseConfigString(line, key, name, sizeof name) == 0) hand(name);
}

void ParseInts(const char *line, const IntKey *keys, size_t count) {
    // There is no early exit on a match. Keys match whole, so a line changes at most the one
    // setting it names.
    for (size_t k = 0; k < count; ++k) ParseConfigInt(line, keys[k].key, (u32 *)keys[k].target);
}

} // namespace

// Just stores the hook; it runs at the next SetDefaults.
void SetDisplayDefaultsHook(DefaultsHook hook) { C.displayDefaults = hook; }

i16 SetDefaults() {
    SerialSpeed = 19200;
    SerialTimeoutReceive = SerialTimeoutSend = 5000;
    LoudPipesOpen = LoudPipesVerify = LoudPipes = 0;
    VerifyLoopCount = 2;
    JoystickTimeout = JoystickTimeout1 = JoystickTimeout2 = 4000;
    JoystickTolerance = JoystickTolerance1 = JoystickTolerance2 = 100;
    TimeoutErrors = 16;
    MaxBbms = 600;
    Warnings = 2;
    ErrorSetsPalette = 0;
    WaitCTS = 1;
    IpxSpeed = 1;
    SendPipeDelay = ReceivePipeDelay = 100000;
    MaxBitmapPalettes = 30;
    MinorCount = 20;
    Windowed = 0;
    Console = 1;
    strcpy(WindowTitle, "QEN");
    Host = 1;
    PacketsGuaranteed = 0;
    ZBuffer = 0;
    ColourKeying = 1;
    BufferWait = 1;
    Dithering = 1;
    Blurring = 1;
    // Each filter slot starts with its own index.
    for (i32 n = 0; n < 8; ++n) Filter[n] = n;
    FogStart = 20000.0f;
    FogEnd = 30000.0f;
    Fogging = 0;
    Perspective = 1;
    Gouraud = 1;
    FogColour = 0;
    FogValue = 255;
    DefaultFilters = 1;
    SelectiveColourKeying = 1;
    ChooseDevice = 0;
    DefaultDisplayDevice = -1;
    NumNetworkBuffers = 64;
    SoundMaskEnable = 0;
    // -1 has all 32 bits set, so as masks both start out full.
    ASoundMask = BSoundMask = -1;
    MallocLog = FileLog = ErrorLog = 0;
    // Clears the flags together with the three log settings, since ParseLogKey keeps each pair in
    // step.
    SystemFlags &= ~(SF_ERROR_LOG | SF_MALLOC_LOG | SF_FILE_LOG);
    // The 5-6-5 flag is decided by this open's flags, never by an earlier open.
    SystemFlags &= ~SF_RGB565;
    strcpy(ErrorLogName, "error.log");
    ResetErrorState();
    ColourKey = 0xF81F;
    // Runs after the settings above are written, so a hook that changes them has the last word
    // over those values.
    if (C.displayDefaults) C.displayDefaults();
    ResetDisplayDefaults();
    return 0;
}

i16 FindConfigKey(const char *key, const char *line) {
    size_t n = strlen(key);
    // The compare stops at the end of a shorter line, so line[n] below is read only when the whole
    // key was there.
    if (strncasecmp(line, key, n) != 0) return -1;
    // Keys match whole: "JoystickTimeout1" is not a value of "JoystickTimeout".
    if (isalnum((unsigned char)line[n])) return -1;
    // The length of the key, which ValueOf uses as the index of the separator.
    return (i16)n;
}

// Takes a bare value, not a whole line. -1 with the target untouched means it is no switch word,
// and ParseConfigInt then tries numbers.
i16 ParseConfigBool(const char *value, u32 *target) {
    u32 n;
    if (!IsWord(value, &n)) return -1;
    *target = n;
    return 0;
}

i16 ParseConfigInt(const char *line, const char *key, u32 *target) {
    const char *v = ValueOf(line, key);
    if (!v) return -1;
    if (ParseConfigBool(v, target) == 0) return 0;
    // Three characters at least, so a bare "0x" falls through to decimal and gives 0. "0xF800" is
    // read from its third character on as 63488.
    if (strlen(v) >= 3 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X'))
        *target = (u32)strtoull(v + 2, nullptr, 16);
    else
        *target = Decimal(v);
    return 0;
}

// Takes the switch words or a decimal number, not hex, and keeps the low 16 bits: 65535 fits,
// 65537 becomes 1.
i16 ParseConfigWord(const char *line, const char *key, u16 *target) {
    const char *v = ValueOf(line, key);
    if (!v) return -1;
    u32 n;
    if (!IsWord(v, &n)) n = Decimal(v);
    *target = (u16)n;
    return 0;
}

// Doesn't know the switch words; a value that starts with no number gives 0.
i16 ParseConfigFloat(const char *line, const char *key, float *target) {
    const char *v = ValueOf(line, key);
    if (!v) return -1;
    *target = strtof(v, nullptr);
    return 0;
}

i16 ParseConfigString(const char *line, const char *key, char *target, u32 capacity) {
    const char *v = ValueOf(line, key);
    if (!v) return -1;
    size_t n = strlen(v);
    // A capacity of 0xFFFFFFFF means no limit, and then the caller must be sure the target is
    // large enough. With a capacity of 64, a value of 70 characters is cut to 63 and the zero; the
    // result is still 0.
    if (capacity != 0xFFFFFFFF && n >= capacity) {
        ErrorMessage("Config value too long. Cut to fit : ", line, 2, 7);
        n = capacity - 1;
    }
    memcpy(target, v, n);
    target[n] = 0;
    return 0;
}

i16 ReadSystemConfig(const char *name) {
    // A missing file gives -1 and leaves the settings as they were.
    if (!FileExists(name)) return -1;
    u16 file = FileOpen(name, "rt");
    if (file == NO_HANDLE) return -1;
    char line[256];
    // When a key stands on several lines the last one wins, because each match overwrites the
    // target.
    while (FileReadLine(file, line, FRL_CONFIG, sizeof line) == 0) {
        ParseInts(line, INT_KEYS_BEFORE_TITLE, std::size(INT_KEYS_BEFORE_TITLE));
        ParseConfigString(line, "WindowTitle", WindowTitle, sizeof WindowTitle);
        ParseInts(line, INT_KEYS_BEFORE_FOG, std::size(INT_KEYS_BEFORE_FOG));
        ParseConfigFloat(line, "FogStart", &FogStart);
        ParseConfigFloat(line, "FogEnd", &FogEnd);
        ParseInts(line, INT_KEYS_AFTER_FOG, std::size(INT_KEYS_AFTER_FOG));
        // These two names are not kept in a global here but handed straight to the platform
        // functions.
        ParseName(line, "SessionName", WSetSessionName);
        ParseName(line, "PlayerName", WSetPlayerName);
        ParseLogKey(line, "MallocLog", &MallocLog, SF_MALLOC_LOG);
        ParseLogKey(line, "FileLog", &FileLog, SF_FILE_LOG);
        ParseLogKey(line, "ErrorLog", &ErrorLog, SF_ERROR_LOG);
    }
    FileClose(file);
    return 0;
}
