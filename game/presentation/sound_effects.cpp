// Sound effects by id over the engine's sound slots, pausing around menus and
// replays, and the 20 ms hook that smooths the engine layers.
#include "game/presentation/sound_effects.h"
#include <atomic>
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/display2d/font.h"
#include "engine/display2d/mouse.h"
#include "engine/display2d/window.h"
#include "engine/core/sound.h"
#include "game/presentation/car_sounds.h"
#include "game/presentation/cd_music.h"
#include "game/presentation/replay.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/text_lines.h"
#include "platform/platform.h"

// Plays samples by small fixed ids. LoadSfx maps each id to a table row and each row to a sound
// slot, and the calls that play, stop or adjust an effect go through that mapping and do nothing
// while sound is off. InitSfx turns sound on as its last step, and the running flag must then be
// raised before SfxInterrupt touches the engine layers. That hook moves the shared SfxEngine
// values towards their targets and passes them on to two layers per player. Pausing notes which
// ids were playing, so that resuming restarts just those.
const SfxTableRow SfxTable[] = {
    {"fueloop.wav", 33},  {"skidbend.wav", 1},  {"gravel5.wav", 2},  {"skidbend.wav", 4},
    {"gravel5.wav", 5},   {"bump.wav", 7},      {"bump.wav", 8},     {"crowd2.wav", 9},
    {"klaxon.wav", 10},   {"klaxon.wav", 11},   {"gridrev1.wav", 17}, {"gridrev2.wav", 18},
    {"gridrev3.wav", 19}, {"gridrev3.wav", 20}, {"gridoff1.wav", 21}, {"gridoff2.wav", 22},
    {"gridoff3.wav", 23}, {"select1.wav", 24},  {"select2.wav", 25}, {"crunch.wav", 26},
    {"crunch.wav", 27},   {"crunch.wav", 28},   {"crunch.wav", 29},  {"gear.wav", 30},
    {"airjack.wav", 31},  {"pa2.wav", 32},      {"skidbend.wav", 35}, {"incar.wav", 3},
    {"incar.wav", 6},     {"slowby.wav", 12},   {"fast1by.wav", 13}, {"fast2by.wav", 14},
    {"incar.wav", 15},    {"incar.wav", 16},    {"incar.wav", 34},   {"land.wav", 36},
    {"group.wav", 37},    {"water.wav", 38},    {"end of list", SFX_END_ID},
};

// The hook uses entries 3 and 6, one for each player's first layer; the second layers, ids 15 and
// 16, are worked out from the same entry.
SfxEngineValues SfxEngine[SFX_IDS];
std::atomic<i32> SfxEchoValue;

namespace {

constexpr u8 SOUND_OFF = 0xFF;

struct SfxState {
    // handle and loaded are indexed by table row, while row, volume and wasPlaying are indexed by
    // id. A handle means something only when some id's row points at it.
    i32 handle[SFX_MAX_ROWS];
    u8 loaded[SFX_MAX_ROWS];
    u16 row[SFX_IDS];
    std::atomic<i16> volume[SFX_IDS];
    u8 wasPlaying[SFX_IDS];
    std::atomic<u8> sound{SOUND_OFF};
    std::atomic<u16> running;
    std::atomic<u32> calls;
    u16 rows;
};
SfxState S;

// Reads a plain variable that another thread may change as one atomic load. It gives no ordering
// against other data.
template <typename T> T Relaxed(T &value) {
    return std::atomic_ref<T>(value).load(std::memory_order_relaxed);
}

bool On() { return S.sound.load(std::memory_order_relaxed) != SOUND_OFF; }

// The slot behind an id, or -1 for an id with no loaded row.
i32 Handle(u16 id) {
    if (id >= SFX_IDS || S.row[id] == SFX_NO_ROW) return -1;
    return S.handle[S.row[id]];
}

bool ReplayHeld() { return Relaxed(PlayBackPlaying) != 0 && Relaxed(PlayBackCommand) != 0; }

} // namespace

u8 SfxSoundState() { return S.sound.load(std::memory_order_relaxed); }
u16 SfxRunning() { return S.running.load(std::memory_order_relaxed); }
void SetSfxRunning(u16 running) { S.running.store(running, std::memory_order_relaxed); }
i32 SfxSlot(u16 id) { return Handle(id); }

i16 LoadSfx(const SfxTableRow *table) {
    // Every id starts unmapped, so the duplicate test below sees only rows of this table.
    for (u16 id = 0; id < SFX_IDS; ++id) {
        S.volume[id].store(0, std::memory_order_relaxed);
        S.row[id] = SFX_NO_ROW;
    }
    memset(S.loaded, 0, sizeof S.loaded);
    S.rows = 0;
    // The table must end with an SFX_END_ID row, as nothing else marks its length. Up to 40 rows
    // fit; a 41st is refused before it is loaded.
    for (u16 r = 0; table[r].Id != SFX_END_ID; ++r) {
        if (r >= SFX_MAX_ROWS) {
            Error(ERR_MINOR, EC_TABLES, "Too many sfx found, %d\n", r + 1);
            return -1;
        }
        char path[600];
        snprintf(path, sizeof path, "%ssfx%c%s", BasePath, '\\', table[r].File);
        i32 handle = LoadSound(path);
        if (handle < 0) {
            Error(ERR_MINOR, EC_TABLES, "Sfx %d. \"%s\", failed to allocate handle\n", r, path);
            return -1;
        }
        i16 id = table[r].Id;
        if (id < 0 || id >= (i16)SFX_IDS)
            Error(ERR_FATAL, EC_TABLES, "Sfx %d. \"%s\", has illegal i.d. %d of %d\n", r, path, id,
                  SFX_IDS);
        if (S.row[id] != SFX_NO_ROW)
            Error(ERR_FATAL, EC_TABLES, "Sfx %d. \"%s\", i.d. %d is used more than once\n", r,
                  path, id);
        // The id is mapped only after its sound has a slot. If a later row fails, the earlier ones
        // stay mapped, but InitSfx then leaves sound off.
        S.row[id] = r;
        S.handle[r] = handle;
        S.loaded[r] = 1;
        S.rows = r + 1;
    }
    return 0;
}

i16 InitSfx(u16 enable) {
    // Sound counts as off until the last step, so every early return leaves the play calls doing
    // nothing.
    S.sound.store(SOUND_OFF, std::memory_order_relaxed);
    // Sound variation has a generator of its own: drawing the race's numbers
    // per camera would move them under a replay or another machine.
    SeedSoundRandom(0x51F7u);
    if (!enable) return -1;
    if (LoadSfx(SfxTable) != 0) return -1;
    // The flag and the call count are set before the hook is installed, since it may run from then
    // on.
    SetSfxRunning(0);
    S.calls.store(0, std::memory_order_relaxed);
    if (SetTimerCallbackFunction(SfxInterrupt) != 0) {
        Error(ERR_MINOR, EC_SYSTEM, "Unable to SetTimerCallbackFunction() with Sfx Interupt\n");
        return -1;
    }
    S.sound.store(0, std::memory_order_relaxed);
    return 0;
}

void CloseSfx() { SetSfxRunning(0); }

void PlaySfx(u16 id, i16 loop) {
    if (!On()) return;
    i32 h = Handle(id);
    // Any loop value other than -1 is passed on as 0.
    if (h >= 0) StartSound(h, loop == -1 ? -1 : 0);
}

void StopSfx(u16 id) {
    if (!On()) return;
    i32 h = Handle(id);
    if (h >= 0) StopSound(h);
}

void ResumeSfx(u16 id) {
    if (!On()) return;
    i32 h = Handle(id);
    if (h >= 0) ResumeSound(h);
}

bool SfxIsPlaying(u16 id) {
    if (!On()) return false;
    i32 h = Handle(id);
    return h >= 0 && IsSoundPlaying(h) == 1;
}

i16 SetSfxVolume(u16 id, i16 volume) {
    if (!On() || id >= SFX_IDS) return 0;
    i16 v = volume > 127 ? 127 : volume;
    // The question is answered before the clamp below, which would otherwise turn -1 into silence.
    // With sound off the answer is 0.
    if (v == -1) return S.volume[id].load(std::memory_order_relaxed);
    if (v < 0) v = 0; // below -1 counts as silence, not as a louder-than-full value
    i32 h = Handle(id);
    // Volume 127 gives 0, 64 gives -1289 and 1 gives -2579; 0 leaves the scale and drops straight
    // to -10000.
    if (h >= 0) SetSoundVolume(h, v == 0 ? -10000 : (v - 127) * 2600 / 127);
    // The volume is kept even for an id without a slot, so a later -1 call returns it.
    S.volume[id].store(v, std::memory_order_relaxed);
    return v;
}

void SetSfxFrequency(u16 id, i32 hertz) {
    if (!On()) return;
    i32 h = Handle(id);
    if (h >= 0) SetSoundFrequency(h, (u32)hertz);
}

void SetSfxPan(u16 id, i16 position) {
    if (!On()) return;
    i32 p = position < 0 ? 0 : position > 128 ? 128 : position;
    i32 h = Handle(id);
    // Position 0 gives -1500, 64 gives 0 and 128 gives 1500.
    if (h >= 0) SetSoundPan(h, p * 3000 / 128 - 1500);
}

void UCSfx(u16 id, u16 on, i16 volume) {
    if (!On()) {
        Error(ERR_MINOR, EC_SYSTEM, "UCSfx called\n");
        return;
    }
    // A held replay forces the volume to 0, which makes the effect unwanted and stops it if it is
    // playing.
    if (ReplayHeld()) volume = 0;
    bool wanted = volume != 0 && on;
    bool playing = SfxIsPlaying(id);
    if (playing && !wanted) {
        StopSfx(id);
    } else if (playing) {
        // A negative volume still counts as wanted, so the effect goes on playing and its volume
        // is left as it was.
        if (volume > 0) SetSfxVolume(id, volume);
    } else if (wanted) {
        PlaySfx(id, -1);
        if (volume >= 0) SetSfxVolume(id, volume);
    }
}

void PauseAllSfx() {
    // The race's music stops with its effects; the front end's goes on.
    if (CdMusicTrack()) PauseCdMusic();
    if (!On()) return;
    // The flag goes down first, so that later runs of the hook leave the engine layers alone while
    // they are stopped.
    SetSfxRunning(0);
    for (u16 id = 0; id < SFX_IDS; ++id) {
        // The notes are rewritten on each pause. A second pause without a resume between finds the
        // effects stopped and forgets them, so the two calls must be paired.
        S.wasPlaying[id] = 0;
        if (S.row[id] == SFX_NO_ROW || !S.loaded[S.row[id]]) continue;
        if (SfxIsPlaying(id)) {
            S.wasPlaying[id] = 1;
            StopSfx(id);
        }
    }
}

void ResumeAllSfx() {
    if (CdMusicPaused()) ResumeCdMusic();
    if (!On() || Relaxed(InGameMenuActive)) return;
    // The hook may work again from here, but under a held replay it returns early and the effects
    // noted at the pause are not restarted.
    SetSfxRunning(1);
    if (ReplayHeld()) return;
    for (u16 id = 0; id < SFX_IDS; ++id)
        if (S.wasPlaying[id]) ResumeSfx(id);
}

void SfxCalibrationTest(u16 window) {
    if (!On()) {
        Printf("Cannot calibrate sound when sound is off\n");
        return;
    }
    // Keys 1 to 9 pick the effect heard; the mouse moves its frequency.
    static const u16 KEYED[9] = {3, 15, 17, 18, 19, 20, 21, 28, 30};
    PauseAllSfx();
    u16 id = 3;
    PlaySfx(id, -1);
    i32 n = -1000;
    for (;;) {
        WProcessMessages();
        u16 dx, dy;
        ReadMouseMotion(&dx, &dy);
        n += (i16)dy;
        // The starting n of -1000 gives 5020, and every two units of mouse movement change the
        // frequency by one.
        SetSfxFrequency(id, (n + 11040) / 2);
        char line[400];
        snprintf(line, sizeof line, "Playing Sfx \"%s\" at volume [%d]     \n",
                 S.row[id] == SFX_NO_ROW ? "" : SfxTable[S.row[id]].File, n);
        if (Font4x7 != 0xFFFF) DrawString(line, 0, 0, Font4x7, 0);
        DumpWindow(window);
        u8 scan = 0;
        while (KeyHit() && !scan) scan = (u8)(GetKey() & 0xFF);
        if (scan == 1) break;
        // Scan code 1 is Esc and codes 2 to 10 are the keys 1 to 9, so scan - 2 indexes KEYED.
        // Pressing the current effect's key does not restart it.
        if (scan >= 2 && scan <= 10 && KEYED[scan - 2] != id) {
            StopSfx(id);
            id = KEYED[scan - 2];
            PlaySfx(id, -1);
        }
        Wait(20);
    }
    StopSfx(id);
    ResumeAllSfx();
}

void SfxInterrupt() {
    if (Relaxed(InGameMenuActive)) return;
    // Calls are counted even with sound off, though not while the menu is open. Halving the count
    // makes the volume step below run on two neighbouring calls in every eight, such as the 8th
    // and 9th.
    u32 half = (S.calls.fetch_add(1, std::memory_order_relaxed) + 1) >> 1;
    if (!On() || !SfxRunning() || ReplayHeld()) return;
    static const u16 LAYERS[2][2] = {{3, 15}, {6, 16}};
    i16 players = Relaxed(GameConfig.Players);
    for (i16 p = 0; p < players && p < 2; ++p) {
        u16 e = LAYERS[p][0], e2 = LAYERS[p][1];
        SfxEngineValues &v = SfxEngine[e];
        i32 f = v.Frequency.load(std::memory_order_relaxed);
        i32 t = v.TargetFrequency.load(std::memory_order_relaxed);
        i32 magnitude = (f < 0 ? -f : f) >> 8;
        // The frequency moves by at most about 4% a call: at 10000 the magnitude is 39 and the
        // limit 390. The floor of 2 keeps the limit at 20 or more, so a layer can still climb from
        // zero.
        i32 limit = 10 * (magnitude > 2 ? magnitude : 2);
        i32 d = t - f;
        d = d < -limit ? -limit : d > limit ? limit : d;
        // An eighth of the kick is added, and three quarters of that eighth is stored with its
        // sign turned. A kick of 800 adds 100 and leaves -75, which adds -10 and leaves 7, which
        // adds nothing and leaves 0.
        i32 k = v.Kick.load(std::memory_order_relaxed) >> 3;
        f += d + k;
        v.Frequency.store(f, std::memory_order_relaxed);
        SetSfxFrequency(e, f);
        SetSfxFrequency(e2, (SfxEchoValue.load(std::memory_order_relaxed) + f) >> 1);
        v.Kick.store(-(k * 3 / 4), std::memory_order_relaxed);
        i16 volume = v.Volume.load(std::memory_order_relaxed);
        if (half % 4 == 0) {
            i32 step = v.TargetVolume.load(std::memory_order_relaxed) - volume;
            // Volume rises faster than it falls: from 50 towards 100 it goes 70, 90, 100, while
            // the way back takes steps of 10.
            step = step < -10 ? -10 : step > 20 ? 20 : step;
            volume = (i16)(volume + step);
            v.Volume.store(volume, std::memory_order_relaxed);
        }
        u16 base = v.VolumeBase.load(std::memory_order_relaxed);
        // With a base of 100 and a smoothed volume of 60, the first layer gets 25 + 60 = 85 and
        // the second 15 + 50 = 65. SetSfxVolume holds larger sums to 127.
        SetSfxVolume(e, (i16)((base >> 2) + volume));
        SetSfxVolume(e2, (i16)((volume >> 2) + (base >> 1)));
    }
}
