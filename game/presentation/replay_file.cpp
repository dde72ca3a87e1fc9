// The replay file: the recording as a flat run of tagged chunks without
// lengths, every size following from the race it was made in. The reader
// checks each count and index against the loaded race, and every value the
// replay puts back against what the race can hold, before taking it.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "game/presentation/replay.h"
#include "game/presentation/replay_limits.h"
#include "game/presentation/replay_state.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/safe_save.h"
#include "game/track/track_list.h"

namespace {

constexpr u32 TEXT_CANNOT_SAVE = 300, TEXT_SAVED = 301, TEXT_CANNOT_OPEN = 302;
constexpr u32 MAX_REPLAY_NUMBER = 9999;

struct SaveState {
    char name[SHELL_NAME_BYTES];
    char shortName[TRACK_NAME_BYTES + 16];
};
SaveState W;

bool IsUser(i16 car) { return CarTable[car] && CarTable[car]->CarType == CAR_USER; }

// ---- writing

struct Writer {
    SafeSave save;
    void Bytes(const void *data, u32 count) { SafeSaveWrite(&save, data, count); }
    void Tag(const char *tag) { Bytes(tag, 4); }
    template <typename T> void Value(T v) { Bytes(&v, sizeof v); }
};

// The first free name "<base>\<track directory><nnnn>.pbf"; false when none is
// free. The directory name carries its own separator, so the file lies in the
// track's directory.
bool FreeReplayName() {
    const char *track = TrackDirName(GameConfig.Track);
    const size_t base = strlen(BasePath);
    const char *join = base && BasePath[base - 1] == '\\' ? "" : "\\";
    for (u32 number = 0; number <= MAX_REPLAY_NUMBER; ++number) {
        const int s = snprintf(W.shortName, sizeof W.shortName, "%s%04u.pbf", track, number);
        const int n = snprintf(W.name, sizeof W.name, "%s%s%s", BasePath, join, W.shortName);
        if (s < 0 || (u32)s >= sizeof W.shortName || n < 0 || (u32)n >= sizeof W.name) return false;
        if (!FileExists(W.name)) return true;
    }
    return false;
}

void Failed(const char *name) {
    SetReplayCaption(TEXT_CANNOT_SAVE, name);
    W.shortName[0] = 0;
}

// ---- reading

// Every refusal says what was refused: the chunk and its value, or where the
// file ended.
bool Refused(const char *format, ...) __attribute__((format(printf, 1, 2)));
bool Refused(const char *format, ...) {
    char what[96];
    va_list args;
    va_start(args, format);
    vsnprintf(what, sizeof what, format, args);
    va_end(args);
    NoteReplayRefusal(what);
    return false;
}

struct Reader {
    u16 handle;
    u32 at = 0;                 // bytes read so far
    const char *chunk = "DATA"; // the chunk being read
    // In pieces the file layer moves without a report of its own: a file that
    // ends early is this reader's to refuse.
    bool Bytes(void *data, u32 count) {
        constexpr u32 PIECE = 16384;
        for (u32 done = 0; done < count;) {
            const u32 n = count - done < PIECE ? count - done : PIECE;
            const u32 got = FileRead(handle, (u8 *)data + done, n);
            at += got;
            if (got != n) return Refused("truncated at byte %u in %s", at, chunk);
            done += n;
        }
        return true;
    }
    // The next chunk's tag, read and compared.
    bool Tag(const char *tag) {
        chunk = tag;
        const u32 start = at;
        char got[4];
        if (!Bytes(got, sizeof got)) return false;
        if (!memcmp(got, tag, sizeof got)) return true;
        return Refused("no %s at byte %u: \"%s\"", tag, start, Shown(got).text);
    }
    template <typename T> bool Value(T *v) { return Bytes(v, sizeof *v); }
    struct Text {
        char text[5];
    };
    // Four bytes of a file as text, '?' for what is not printable.
    static Text Shown(const char (&bytes)[4]) {
        Text t{};
        for (u32 k = 0; k < 4; ++k) t.text[k] = bytes[k] >= 32 && bytes[k] < 127 ? bytes[k] : '?';
        return t;
    }
};

// The six MARK words in their order in the file.
const char *const MARK_WORDS[6] = {"start position", "end position", "start slot",
                                   "end slot",       "end frame",    "start frame"};

// Every value the recording puts back: its frames and inputs up to the frames
// recorded, each car's snapshot, and the race's own state when the file has it.
bool RecordingFits(u32 record, bool raceState) {
    if (!ReplayFramesFit(PB.globals, record)) return false;
    for (i16 car = 0; car < NumCars; ++car) {
        if (IsUser(car)) {
            const UserRefresh *refresh = (const UserRefresh *)CarLinks[car].refresh;
            if (refresh->Frame >= record)
                return Refused("USRR Frame %u, not below the %u frames recorded", refresh->Frame, record);
            if (!ReplayInputsFit((const PlayBackInput *)CarLinks[car].playBackInput, record) ||
                !CarImageFits(car, (const u8 *)&refresh->Car) || !ModelImageFits(refresh->Model))
                return false;
        } else if (!CarImageFits(car, (const u8 *)CarLinks[car].refresh)) {
            return false;
        }
    }
    return !raceState || !PB.refreshRace || RaceImageFits(PB.refreshRace, PB.refreshRaceBytes);
}

// Every chunk after "DATA"; false at the first thing the race cannot take.
bool ReadChunks(Reader &r) {
    static GameConfigRecord settings;
    i16 cars;
    if (!r.Tag("DATA") || !r.Bytes(&settings, sizeof settings)) return false;
    if (!r.Tag("CARS") || !r.Value(&cars)) return false;
    if (NumCars != settings.Vehicles)
        return Refused("DATA Vehicles %d, the race has %d cars", settings.Vehicles, NumCars);
    if (cars != NumCars) return Refused("CARS %d, the race has %d cars", cars, NumCars);
    u16 frames, refreshes;
    if (!r.Tag("FRME") || !r.Value(&frames)) return false;
    if (frames < 1 || frames > PB.frames) return Refused("FRME %u, not 1 to %u", frames, PB.frames);
    if (!r.Tag("REFR") || !r.Value(&refreshes)) return false;
    if (refreshes != 1) return Refused("REFR %u, not 1", refreshes);
    u32 oldest, start, record, next;
    if (!r.Tag("PBRF") || !r.Value(&oldest) || !r.Value(&start)) return false;
    if (oldest != 0) return Refused("PBRF oldest slot %u, not 0", oldest);
    if (start >= PB.frames) return Refused("PBRF start frame %u, not below %u", start, PB.frames);
    if (!r.Tag("IIND") || !r.Value(&record) || !r.Value(&next)) return false;
    if (record < 1 || record > PB.frames) return Refused("IIND record index %u, not 1 to %u", record, PB.frames);
    if (next > 1) return Refused("IIND next slot %u, not 0 or 1", next);
    if (start >= record) return Refused("PBRF start frame %u, not below the %u frames recorded", start, record);
    u32 marks[6];
    if (!r.Tag("MARK") || !r.Bytes(marks, sizeof marks)) return false;
    for (u32 k = 0; k < 6; ++k)
        if (marks[k] >= PB.frames && marks[k] != PB_UNSET)
            return Refused("MARK %s %u, neither below %u nor unset", MARK_WORDS[k], marks[k], PB.frames);
    if (!r.Tag("TYPE")) return false;
    bool user = false;
    for (i16 car = 0; car < NumCars; ++car) {
        u16 type;
        if (!r.Value(&type)) return false;
        if (!CarTable[car] || type != CarTable[car]->CarType)
            return Refused("TYPE %u for car %d, of type %u in the race", type, car,
                           CarTable[car] ? CarTable[car]->CarType : 0u);
        user = user || type == CAR_USER;
    }
    if (!user) return Refused("TYPE names no user car");
    u32 count;
    if (!r.Tag("GLOB") || !r.Value(&count)) return false;
    if (count != PB.frames * sizeof(PBGlobal))
        return Refused("GLOB count %u, not %u", count, PB.frames * (u32)sizeof(PBGlobal));
    if (!r.Bytes(PB.globals, count)) return false;
    if (!r.Tag("USRI")) return false;
    for (i16 car = 0; car < NumCars; ++car)
        if (IsUser(car) && !r.Bytes(CarLinks[car].playBackInput, PB.frames * (u32)sizeof(PlayBackInput)))
            return false;
    if (!r.Tag("USRR")) return false;
    for (i16 car = 0; car < NumCars; ++car) {
        if (!IsUser(car)) continue;
        UserRefresh *refresh = (UserRefresh *)CarLinks[car].refresh;
        if (!r.Bytes(refresh, sizeof *refresh)) return false;
        if (refresh->Frame >= PB.frames)
            return Refused("USRR Frame %u, not below %u", refresh->Frame, PB.frames);
    }
    if (!r.Tag("AUTR")) return false;
    for (i16 car = 0; car < NumCars; ++car)
        if (!IsUser(car) && !r.Bytes(CarLinks[car].refresh, sizeof(AutoRefresh))) return false;
    // The race's own state at the refresh, when the file keeps it; without it
    // the replay starts from the state of the race as loaded.
    const u32 after = r.at;
    char tag[4];
    r.chunk = "RACE";
    if (!r.Bytes(tag, sizeof tag)) return false;
    const bool raceState = !memcmp(tag, "RACE", 4);
    if (raceState) {
        if (!r.Value(&count)) return false;
        if (count != PB.refreshRaceBytes) return Refused("RACE count %u, not %u", count, PB.refreshRaceBytes);
        if (count && !r.Bytes(PB.refreshRace, count)) return false;
        if (!r.Tag("ENDS")) return false;
    } else if (memcmp(tag, "ENDS", 4)) {
        return Refused("no RACE or ENDS at byte %u: \"%s\"", after, Reader::Shown(tag).text);
    } else if (PB.refreshRace) {
        SaveRaceBlock(PB.refreshRace, PB.refreshRaceBytes, false);
    }
    if (!RecordingFits(record, raceState)) return false;
    PB.oldestSlot = oldest;
    PB.startFrame = start;
    PB.recordIndex = record;
    PB.ringFull = record >= PB.frames;
    PB.refreshCount = 1;
    PB.startMark = ReplayMark{marks[0], marks[5], marks[2], false};
    PB.endMark = ReplayMark{marks[1], marks[4], marks[3], false};
    return true;
}

// The file opened for reading, or NO_HANDLE with the caption set (and the
// refusal, for a name that is there but no file to read). Only a regular file
// is opened: a pipe's open would wait for a writer, a directory holds no
// replay.
u16 OpenReplay(const char *name) {
    ClearReplayRefusal();
    const i16 kind = name ? FileKind(name) : (i16)FILE_KIND_NONE;
    if (kind == FILE_KIND_OTHER) NoteReplayRefusal("not a regular file");
    // Opening a file that cannot be read is fatal: look first.
    const bool readable = kind == FILE_KIND_REGULAR && FileExists(name);
    if (kind == FILE_KIND_REGULAR && !readable) NoteReplayRefusal("cannot be read");
    const u16 handle = readable ? FileOpen(name, "rb") : NO_HANDLE;
    if (handle == NO_HANDLE) SetReplayCaption(TEXT_CANNOT_OPEN, name ? name : "");
    return handle;
}

// A refusal the checks did not explain (none should be left) is the file's
// own layout.
void NoteRefused(const char *name) {
    if (!ReplayRefusal()[0]) NoteReplayRefusal("chunks do not fit the race");
    Printf("Replay %s refused: %s\n", name, ReplayRefusal());
}

} // namespace

const char *SavePlayBackFile() {
    W.shortName[0] = 0;
    const i16 user = UserCarRecord;
    if (!PB.allocated || !CarIsValid(user) || !IsUser(user) || PB.recordIndex == 0) {
        Failed("");
        return W.shortName;
    }
    if (!FreeReplayName()) {
        Failed(W.name);
        return W.shortName;
    }
    // The marks round the whole recording: from the refresh to the last frame.
    const u32 start = ((const UserRefresh *)CarLinks[user].refresh)->Frame;
    const u32 end = PB.recordIndex - 1;
    PB.startMark = ReplayMark{0, start, 0, true};
    PB.endMark = ReplayMark{(end + PB.frames - start) % PB.frames, end, 0, true};
    u32 frames = end - start + 1;
    if (start > end) frames += PB.frames;

    Writer w;
    if (SafeSaveOpen(&w.save, W.name, "wb")) {
        Failed(W.name);
        return W.shortName;
    }
    w.Tag("DATA");
    w.Bytes(&GameConfig, sizeof GameConfig);
    w.Tag("CARS");
    w.Value((i16)NumCars);
    w.Tag("FRME");
    w.Value((u16)frames);
    w.Tag("REFR");
    w.Value((u16)1);
    w.Tag("PBRF");
    w.Value(PB.oldestSlot);
    w.Value(start);
    w.Tag("IIND");
    w.Value(PB.recordIndex);
    w.Value((u32)0);
    w.Tag("MARK");
    const u32 marks[6] = {PB.startMark.relative, PB.endMark.relative, PB.startMark.slot,
                          PB.endMark.slot,       PB.endMark.frame,    PB.startMark.frame};
    w.Bytes(marks, sizeof marks);
    w.Tag("TYPE");
    for (i16 car = 0; car < NumCars; ++car) w.Value((u16)(CarTable[car] ? CarTable[car]->CarType : 0));
    w.Tag("GLOB");
    w.Value(PB.frames * (u32)sizeof(PBGlobal));
    w.Bytes(PB.globals, PB.frames * (u32)sizeof(PBGlobal));
    w.Tag("USRI");
    for (i16 car = 0; car < NumCars; ++car)
        if (IsUser(car)) w.Bytes(CarLinks[car].playBackInput, PB.frames * (u32)sizeof(PlayBackInput));
    w.Tag("USRR");
    for (i16 car = 0; car < NumCars; ++car)
        if (IsUser(car)) w.Bytes(CarLinks[car].refresh, sizeof(UserRefresh));
    w.Tag("AUTR");
    for (i16 car = 0; car < NumCars; ++car)
        if (CarTable[car] && !IsUser(car)) w.Bytes(CarLinks[car].refresh, sizeof(AutoRefresh));
    w.Tag("RACE");
    w.Value(PB.refreshRaceBytes);
    if (PB.refreshRaceBytes) w.Bytes(PB.refreshRace, PB.refreshRaceBytes);
    w.Tag("ENDS");
    if (SafeSaveClose(&w.save)) {
        Failed(W.name);
        return W.shortName;
    }
    SetReplayCaption(TEXT_SAVED, W.name);
    PB.startMark = PB.endMark = ReplayMark{PB_UNSET, PB_UNSET, PB_UNSET, false};
    return W.shortName;
}

i16 LoadPlayBackFile(const char *name) {
    const u16 handle = OpenReplay(name);
    if (handle == NO_HANDLE) return -1;
    Reader r{handle};
    const bool whole = PB.allocated ? ReadChunks(r) : Refused("the race keeps no recording");
    FileClose(handle);
    if (!whole) {
        NoteRefused(name);
        return -1;
    }
    StorePlayBackCars();
    // The sound hook reads the command on its own thread.
    std::atomic_ref<u16>(PlayBackCommand).store(6, std::memory_order_relaxed);
    PB.jumped = true;
    PB.refreshSlot = PB.oldestSlot;
    PlayBackActive = 1;
    PB.playIndex = PB.startFrame;
    return 0;
}

i16 ReadPlayBackHeader(const char *name, GameConfigRecord *config) {
    const u16 handle = OpenReplay(name);
    if (handle == NO_HANDLE) return -1;
    static GameConfigRecord scratch;
    Reader r{handle};
    const bool ok = r.Tag("DATA") && r.Bytes(&scratch, sizeof scratch) && r.Tag("CARS") && ReplaySettingsFit(scratch);
    FileClose(handle);
    if (!ok) {
        NoteRefused(name);
        return -1;
    }
    // The race as it was set up; the screen, controls and sound as this
    // machine has them.
    KeepOwnChoices(&scratch, *config);
    EndSettingsTexts(&scratch);
    memcpy(config, &scratch, sizeof scratch);
    return 0;
}
