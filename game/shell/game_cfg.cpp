// "game.cfg": its keys, their defaults and the base path.
#include "game/shell/game_cfg.h"
#include <cstddef>
#include <iterator>
#include <cstring>
#include <strings.h>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "game/shell/game_settings.h"

// Turns game.cfg into settings along two separate routes. One table ties each key to a byte offset
// in the record, and both the defaults and the parser walk it. ReadConfigFile sets the defaults
// before it parses, so a missing file leaves usable values. ReadGamePaths reads a file again for
// the front end's two paths alone and does not touch the record.
GameCfgRecord GameCfg;
char BasePath[GAME_CFG_TEXT_BYTES] = ".\\";
char FrontEndHdPath[GAME_CFG_TEXT_BYTES] = ".\\";
char FrontEndCdPath[GAME_CFG_TEXT_BYTES] = ".\\";

namespace {

struct CfgKey {
    const char *key;
    u32 offset;
    bool text;
    i32 value;  // default of a number; texts default to empty
};

// The field's own spelling becomes the key looked for in the file, so renaming a field in
// GameCfgRecord also renames its key.
#define NUMBER(name, value) {#name, offsetof(GameCfgRecord, name), false, value}
#define TEXT(name) {#name, offsetof(GameCfgRecord, name), true, 0}

// Each line is offered to every key in this order.
const CfgKey KEYS[] = {
    NUMBER(IpxResetECBS, 0),
    NUMBER(IpxPreSendCount, 1),
    NUMBER(IpxPostSendCount, 1),
    NUMBER(IpxHeardSendCount, 1),
    NUMBER(IpxDelayScaleFactor, 500),
    NUMBER(IpxLoud, 0),
    NUMBER(IpxDelay, 10000),
    NUMBER(IpxTimeout, 300),
    NUMBER(IpxSyncCheck, 1),
    TEXT(HdPath),
    TEXT(MSmackPath),
    TEXT(SmackPath),
    TEXT(OtherPath),
    TEXT(CdPath),
    NUMBER(SerialCount, 2),
    NUMBER(SerialDelay, 0),
    NUMBER(SerialWaitFor, 48),
    NUMBER(CdAudio, 1),
    NUMBER(OnlyUse8Mb, -1),
    NUMBER(IpxSlaveSend, 64),
    NUMBER(IpxReceiptCount, 4),
    NUMBER(playSmacks, 1),
    NUMBER(Smacksaudio, 1),
    NUMBER(IpxFailCount, 100),
    NUMBER(DeadZonePercentage, 5),
    NUMBER(EndZonePercentage, 10),
    TEXT(TracksInstallPath),
    TEXT(DInstallPath),
    TEXT(ZInstallPath),
    TEXT(GibbonPosture),
};
static_assert(std::size(KEYS) == 30);

// Long enough for the longest key, its separator and a whole 255-character text.
constexpr i16 CFG_LINE_BYTES = 512;
// The front end reads its two paths from lines of up to this many characters.
constexpr i16 PATH_LINE_BYTES = 131;

// "Key=word": the first word after the '=', within the buffer.
void ReadPathLine(const char *line, const char *key, char *out) {
    size_t n = strlen(key);
    // Case is ignored, but the '=' must follow the key at once: "hdpath=C:\X" matches, while
    // "HdPath =C:\X" leaves out unchanged.
    if (strncasecmp(line, key, n) != 0 || line[n] != '=') return;
    const char *word = line + n + 1;
    while (*word == ' ' || *word == '\t') ++word;
    // A blank ends the word, so "HdPath=C:\My Games" yields "C:\My".
    size_t length = strcspn(word, " \t\r\n");
    if (length == 0) return;
    if (length >= GAME_CFG_TEXT_BYTES) length = GAME_CFG_TEXT_BYTES - 1;
    memcpy(out, word, length);
    out[length] = 0;
}

} // namespace

void SetGameCfgDefaults(GameCfgRecord *record) {
    // Clearing the whole record empties the texts too; later tests of a text's first character for
    // "not given" rely on it.
    memset(record, 0, sizeof *record);
    for (const CfgKey &k : KEYS)
        if (!k.text) memcpy((u8 *)record + k.offset, &k.value, sizeof k.value);
    record->NetworkEffects = 0;
    record->AllDataLocal = 0;
}

i16 ParseGameConfig(const char *fileName) {
    if (!FileExists(fileName)) return -1;
    u16 handle = FileOpen(fileName, "rt");
    if (handle == NO_HANDLE) return -1;
    // Set only once the file is open: without a file the 0 from the defaults stays. One non-empty
    // install path below is enough to clear it again.
    GameCfg.AllDataLocal = 1;
    char line[CFG_LINE_BYTES];
    while (FileReadLine(handle, line, FRL_CONFIG, sizeof line) == 0) {
        for (const CfgKey &k : KEYS) {
            u8 *field = (u8 *)&GameCfg + k.offset;
            if (k.text)
                ParseConfigString(line, k.key, (char *)field, GAME_CFG_TEXT_BYTES);
            else
                ParseConfigInt(line, k.key, (u32 *)field);
        }
    }
    FileClose(handle);
    if (GameCfg.TracksInstallPath[0] || GameCfg.DInstallPath[0] || GameCfg.ZInstallPath[0])
        GameCfg.AllDataLocal = 0;
    return 0;
}

i16 ReadConfigFile() {
    SetGameCfgDefaults(&GameCfg);
    if (GameConfig.Debug) Printf("ReadConfigFile ");
    i16 result = ParseGameConfig("game.cfg");
    // Both buffers have the same size, so the copy fits. With no HdPath, BasePath keeps what it
    // held.
    if (GameCfg.HdPath[0]) strcpy(BasePath, GameCfg.HdPath);
    return result;
}

i16 ReadGamePaths(const char *fileName) {
    // Reset before the file is tried, so a repeated call cannot keep paths from an earlier
    // reading.
    strcpy(FrontEndHdPath, ".\\");
    strcpy(FrontEndCdPath, ".\\");
    if (!FileExists(fileName)) return -1;
    u16 handle = FileOpen(fileName, "rt");
    if (handle == NO_HANDLE) return -1;
    char line[PATH_LINE_BYTES];
    while (FileReadLine(handle, line, 0, sizeof line) == 0) {
        ReadPathLine(line, "CdPath", FrontEndCdPath);
        ReadPathLine(line, "HdPath", FrontEndHdPath);
    }
    FileClose(handle);
    return 0;
}
