// Handlers of the game settings: toggles, n-way choices, the value lists of
// laps and cars, difficulty presets, game type and session kind, players, and
// the display choices.
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_loop.h"
#include "game/shell/front_end_program.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/results_pages.h"
#include "game/shell/screen_modes.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"

namespace {

// Shows and steps the game settings held in GameConfig, answering DM_TEXT with a formatted text
// and DM_ACTIVATE with a change. Simple toggles reach their field through an offset packed in the
// handler argument; other handlers name their field and step it with DStepChoice or StepList.
// Changes to laps, vehicles, difficulty or players also drop the qualifying flag. Game type
// changes go through SetGameType, which starts a championship on entry and restores the earlier
// track on leaving, using trackBeforeChampionship, where -1 means none is saved.
u8 *FieldAt(i32 arg) {
    return (u8 *)&GameConfig + (arg & 0xFFFF);
}

i32 ReadField(i32 arg) {
    u8 *p = FieldAt(arg);
    // The upper half of the argument gives the field's width and the lower half its offset:
    // 0x10024 is the byte at offset 0x24. Any upper half other than 1 reads an i16, copied with
    // memcpy so the address need not be aligned.
    if ((arg >> 16) == 1) return *p;
    i16 v;
    memcpy(&v, p, sizeof v);
    return v;
}

void WriteField(i32 arg, i32 value) {
    u8 *p = FieldAt(arg);
    // A byte field has to be written as one byte, because a two-byte write would also change the
    // setting next to it.
    if ((arg >> 16) == 1) {
        *p = (u8)value;
        return;
    }
    i16 v = (i16)value;
    memcpy(p, &v, sizeof v);
}

const char *YesNo(i32 value) {
    return ClassText(value ? FT_YES : FT_NO);
}

// A choice of n names from module 1, or the fixed caption outside 0..n-1.
const char *ChoiceName(i32 value, i32 n, u16 first, const char *bad) {
    return value >= 0 && value < n ? ClassText((u32)(first + value)) : bad;
}

// Called when a change alters the race that qualifying was for; DSessionFamily sets the flag again
// when race type 1 is chosen.
void ClearQualified() {
    GameConfig.Flags &= ~(u32)GCF_QUALIFYING;
}

// Value lists stepped down, up or round: laps and numbers of cars.
i16 StepList(const i16 *values, u32 n, i16 value, i16 param, i16 belowAll, i16 aboveAll) {
    // Stays -1 for a value that is not in the list. With {3, 5, 10, 666} and a value of 7,
    // stepping down gives belowAll, stepping up gives aboveAll, and stepping round gives 3.
    i32 at = -1;
    for (u32 i = 0; i < n; ++i)
        if (values[i] == value) at = (i32)i;
    if (param == DP_DOWN) return at > 0 ? values[at - 1] : belowAll;
    if (param == DP_UP) return at >= 0 && at < (i32)n - 1 ? values[at + 1] : aboveAll;
    return at >= 0 && at < (i32)n - 1 ? values[at + 1] : values[0];
}

// The table below fills these members by position, so a new member must be added in the same place
// in its rows. Laps of 666 stand for the full race distance, which GetNumberOfRaceLaps turns into
// a count.
struct DifficultyPreset {
    i16 laps, vehicles;
    u8 wheelie, fuel, loseRearWheel, temperature, tyreWear, gravel, noPenalty, spinOff, damage;
};
// The noPenalty column runs against the others: 1 switches penalties off, as in the first three
// rows. The last two rows are equal, so those difficulties differ in their number alone.
const DifficultyPreset PRESETS[6] = {
    {3, 8, 0, 0, 0, 0, 0, 0, 1, 0, 0},      {3, 8, 1, 0, 0, 0, 0, 0, 1, 0, 0},
    {5, 12, 1, 0, 1, 1, 0, 1, 1, 0, 0},     {10, 12, 1, 1, 1, 1, 1, 1, 0, 1, 0},
    {666, 24, 1, 1, 1, 1, 1, 1, 0, 1, 1},   {666, 24, 1, 1, 1, 1, 1, 1, 0, 1, 1},
};

// The penalty settings move together, which lets DShortcutPenaltyControl show the state of all of
// them from the shortcuts field.
void SetNoPenalties(u8 on) {
    GameConfig.NoPenaltyForShortcuts = on;
    GameConfig.NoPenaltyForPitLaneSpeeding = on;
    GameConfig.NoPenaltyForDangerousDriving = on;
    GameConfig.NoPenaltyForJumpStarts[0] = on;
}

// The number indexes PRESETS directly, so it must be 0 to 5; DDifficultyControl passes it through
// DStepChoice first.
void ApplyDifficulty(i16 d) {
    const DifficultyPreset &p = PRESETS[d];
    GameConfig.Difficulty = d;
    ClearQualified();
    GameConfig.Laps = p.laps;
    GameConfig.Vehicles = p.vehicles;
    GameConfig.RFlagWheelie = p.wheelie;
    GameConfig.RFlagFuelConsumption = p.fuel;
    GameConfig.RFlagLoseRearWheel = p.loseRearWheel;
    GameConfig.RFlagEngineTemperature = p.temperature;
    GameConfig.TyreWear = p.tyreWear;
    GameConfig.GravelTraps = p.gravel;
    SetNoPenalties(p.noPenalty);
    GameConfig.RFlagSpinOffRoad = p.spinOff;
    // One preset value drives the four damage flags, in keeping with DAllDamageControl, which
    // shows the radiator flag for the whole group.
    GameConfig.RFlagDamageSteer = GameConfig.RFlagDamageFaring = p.damage;
    GameConfig.RFlagDamageFatal = GameConfig.RFlagDamageRadiator = p.damage;
}

const char *GameTypeName(i32 type) {
    if (type >= 0 && type < FT_GAME_TYPES) return ClassText((u32)(FT_GAME_TYPE_0 + type));
    Printf("Out of range gametype = %d\n", type);
    return "Bad game type";
}

void SetGameType(i16 type) {
    i16 old = GameConfig.GameType;
    // Leaving type 3 puts back the track saved when the championship began, then clears it so that
    // the next championship saves a fresh one.
    if (old == 3 && type != 3 && FrontEnd.tracks.trackBeforeChampionship >= 0) {
        DSelectTrack(FrontEnd.tracks.trackBeforeChampionship);
        FrontEnd.tracks.trackBeforeChampionship = -1;
    }
    GameConfig.GameType = type;
    GameConfig.RaceType = type <= 1 ? 0 : 2;
    // Choosing type 3 while it is already set does not restart the championship or lose its
    // scores; DNewChampionshipControl does that explicitly.
    if (type == 3 && old != 3) StartNewChampionship();
}

} // namespace

i16 DToggleFamily(DMenuItem *item, i16, i16 message, char *outText, i32 field) {
    i32 value = ReadField(field);
    if (message == DM_TEXT) {
        DItemText(item, outText, "s", YesNo(value));
        return (i16)(value != 0);
    }
    if (message != DM_ACTIVATE) return 0;
    i32 next = value ? 0 : 1;
    WriteField(field, next);
    // Activation answers -1 for switched on and 0 for switched off, whereas the text message
    // answers 1 or 0.
    return (i16)-next;
}

i16 DFlagBitFamily(DMenuItem *item, i16, i16 message, char *outText, i32 bit) {
    u8 offered = bit == GCF_CHASE_MODE ? GameConfig.EnableChaseModeChoice
                                       : GameConfig.EnableBonusModeChoice;
    // When the choice is not offered the item shows nothing, since DCallHandler has already
    // emptied the text, and activation leaves the flag alone.
    if (!offered) return 0;
    bool on = (GameConfig.Flags & (u32)bit) != 0;
    if (message == DM_TEXT) {
        DItemText(item, outText, "s", YesNo(on));
        return on;
    }
    if (message != DM_ACTIVATE) return 0;
    GameConfig.Flags ^= (u32)bit;
    return (i16)(on ? 0 : -1);
}

i16 DAllDamageControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) {
        DItemText(item, outText, "s", YesNo(GameConfig.RFlagDamageRadiator));
        return GameConfig.RFlagDamageRadiator != 0;
    }
    if (message != DM_ACTIVATE) return 0;
    // The new state comes from the radiator flag alone, so flags that differed before are made
    // equal by one activation.
    u8 on = GameConfig.RFlagDamageRadiator ? 0 : 1;
    GameConfig.RFlagDamageRadiator = GameConfig.RFlagDamageSteer = on;
    GameConfig.RFlagDamageFaring = GameConfig.RFlagDamageFatal = on;
    return (i16)-on;
}

i16 DShortcutPenaltyControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) {
        DItemText(item, outText, "s", YesNo(GameConfig.NoPenaltyForShortcuts));
        return GameConfig.NoPenaltyForShortcuts != 0;
    }
    if (message != DM_ACTIVATE) return 0;
    u8 on = GameConfig.NoPenaltyForShortcuts ? 0 : 1;
    SetNoPenalties(on);
    return (i16)-on;
}

i16 DOptimisationModeControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    i16 &mode = GameConfig.OptimisationMode;
    // The mode is a reference, so this corrects the setting itself before it is used to pick a
    // text.
    if (mode < 0 || mode > 5) mode = mode < 0 ? 0 : 5;
    if (message == DM_TEXT) {
        DItemText(item, outText, "s", ClassText(FT_OPTIMISATION_0 + (u32)mode));
        return mode;
    }
    if (message != DM_ACTIVATE) return 0;
    // Steps downward whatever param says: 5, 4, 3, 2, 1, 0 and then 5 again.
    mode = mode == 0 ? 5 : (i16)(mode - 1);
    return mode;
}

i16 DLevelOfDetailControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    i16 &lod = GameConfig.LevelOfDetail;
    if (message == DM_TEXT) {
        DItemText(item, outText, "s", ChoiceName(lod, 3, FT_DETAIL_0, "Bad Level of Detail"));
        return lod;
    }
    if (message != DM_ACTIVATE) return 0;
    // An out-of-range value is shown with the fixed caption but clamped when stepped: 7 becomes 2,
    // and a step round then gives 0.
    lod = DStepChoice(lod, 3, param);
    return lod;
}

i16 DColourDepthControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    i16 &depth = GameConfig.ColourDepth;
    if (message == DM_TEXT) {
        // Depth is a reference, so the text and the result use what the setting holds after this
        // call.
        FindNearestAvailableRes();
        DItemText(item, outText, "s", ChoiceName(depth, 3, FT_COLOUR_DEPTH_0, "Bad Colour Depth"));
        return depth;
    }
    if (message != DM_ACTIVATE) return 0;
    depth = DStepChoice(depth, 3, param);
    // The modes on offer depend on the depth, so the resolution has to be matched again after a
    // change.
    FindNearestAvailableRes();
    return depth;
}

i16 DUseQenRenderControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) {
        DItemText(item, outText, "s", YesNo(GameConfig.UseQenRender));
        return GameConfig.UseQenRender != 0;
    }
    if (message != DM_ACTIVATE) return 0;
    GameConfig.UseQenRender = GameConfig.UseQenRender ? 0 : 1;
    FindNearestAvailableRes();
    return (i16)-GameConfig.UseQenRender;
}

// Choices are numbered by position among the usable rows, not by table row. If rows 0, 2 and 3 are
// usable and row 2 is current, offered is {0, 2, 3} and at is 1; a step up then writes row 3's
// size.
i16 DScreenResolutionControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    // The game's resolutions the display offers at the chosen depth.
    u16 bits = ColourModeBits(GameConfig.ColourDepth);
    i16 offered[RESOLUTION_ROWS];
    i16 n = 0, at = -1;
    // A zero width ends the table early, before RESOLUTION_ROWS is reached.
    for (u32 r = 0; r < RESOLUTION_ROWS && Resolutions[r].width; ++r) {
        if (!ModeUsableForConfig(Resolutions[r].width, Resolutions[r].height, bits)) continue;
        if (Resolutions[r].width == GameConfig.GameScreenResolution[0] &&
            Resolutions[r].height == GameConfig.GameScreenResolution[1])
            at = n;
        offered[n++] = (i16)r;
    }
    if (message == DM_TEXT) {
        char value[32] = "No Available Modes";
        if (n) {
            // When the current size is not on offer, the first usable one is shown, but the result
            // stays -1 to say that no choice matches.
            const Resolution &r = Resolutions[offered[at < 0 ? 0 : at]];
            snprintf(value, sizeof value, "%dx%d", r.width, r.height);
        }
        DItemText(item, outText, "s", value);
        return at;
    }
    // With no usable mode the array has no filled entry, so stepping must stop here.
    if (message != DM_ACTIVATE || !n) return 0;
    // From an unmatched size the step counts from the first usable mode, so stepping round picks
    // the second if there is one.
    i16 next = DStepChoice(at < 0 ? 0 : at, n, param);
    GameConfig.GameScreenResolution[0] = (i16)Resolutions[offered[next]].width;
    GameConfig.GameScreenResolution[1] = (i16)Resolutions[offered[next]].height;
    return next;
}

i16 DFogControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    u8 &fog = GameConfig.Fog;
    if (fog > 2) fog = 0;
    // The choice buttons are on, off and the track's chance, in that order.
    static const i16 BUTTON_OF_VALUE[3] = {1, 0, 2};
    if (message == DM_TEXT) {
        DItemText(item, outText, "s", ClassText(FT_FOG_0 + fog));
        return BUTTON_OF_VALUE[fog];
    }
    if (message != DM_ACTIVATE) return 0;
    switch (param) {
    case 1: fog = 1; break;
    case 2: fog = 0; break;
    case 3: fog = 2; break;
    // Stepping round goes 0, 2, 1, 0, which moves through the buttons in their on-screen order:
    // off, the track's chance, on.
    default: fog = fog == 0 ? 2 : fog == 2 ? 1 : 0; break;
    }
    return fog;
}

i16 DDifficultyControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    i16 d = GameConfig.Difficulty;
    if (message == DM_TEXT) {
        const char *name = "Bad difficulty";
        if (d >= 0 && d < FT_DIFFICULTIES)
            name = ClassText(FT_DIFFICULTY_0 + (u32)d);
        else
            Printf("Out of range difficulty = %d\n", d);
        DItemText(item, outText, "s", name);
        return d;
    }
    if (message != DM_ACTIVATE) return 0;
    // The whole preset is applied even if the number stays the same, so settings changed one by
    // one return to the preset's values.
    ApplyDifficulty(DStepChoice(d, FT_DIFFICULTIES, param));
    return GameConfig.Difficulty;
}

i16 DVehiclesFamily(DMenuItem *item, i16 param, i16 message, char *outText, i32 which) {
    static const i16 VALUES[5] = {4, 8, 12, 16, 24};
    if (which == VL_VEHICLES) {
        const i16 value = GameConfig.Vehicles;
        if (message == DM_TEXT) {
            DItemText(item, outText, "d", (int)value);
            return value;
        }
        if (message != DM_ACTIVATE) return 0;
        // The two end values make steps stop at 4 and 24. A count outside the list, such as 10,
        // also goes to 4 when stepped down and 24 when stepped up.
        GameConfig.Vehicles = StepList(VALUES, 5, value, param, 4, 24);
        ClearQualified();
        return GameConfig.Vehicles;
    }
    // Cars drawn: 0 draws every car, the step after 24 (and where a step
    // beyond the list ends up).
    static const i16 DRAWN[6] = {4, 8, 12, 16, 24, 0};
    const i16 value = (i16)GameConfig.MaxRenderVehicles;
    if (message == DM_TEXT) {
        char shown[16];
        if (value == 0)
            snprintf(shown, sizeof shown, "%s", ClassText(FT_ALL_CARS));
        else
            snprintf(shown, sizeof shown, "%d", (int)value);
        DItemText(item, outText, "s", shown);
        return value;
    }
    if (message != DM_ACTIVATE) return 0;
    // A step up from 24 reaches 0 and stays there, a step down from 0 returns to 24, and a step
    // round from 0 gives 4.
    GameConfig.MaxRenderVehicles = (u8)StepList(DRAWN, 6, value, param, 4, 0);
    return (i16)GameConfig.MaxRenderVehicles;
}

i16 GetNumberOfRaceLaps() {
    if (GameConfig.Laps != 666) return GameConfig.Laps;
    i32 length = CurrentTrackInformation.LapLengthInMetres;
    // Tested before the division below, which a zero length would break.
    if (length == 0) {
        Printf("GetNumberOfRaceLaps : Track %d LapLengthInMetres is 0\n", GameConfig.Track);
        return 88;
    }
    // The race's own count: a race of 100 km.
    i32 laps = 100000 / length;
    // A lap of 4500 m gives 22 laps. A 2 m lap would give 50000, cut to 32767 to fit the result,
    // and a lap over 100 km gives 1 instead of 0.
    return (i16)(laps > 32767 ? 32767 : laps < 1 ? 1 : laps);
}

i16 DLapsControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    static const i16 VALUES[4] = {3, 5, 10, 666};
    if (message == DM_TEXT) {
        char value[16];
        if (GameConfig.Laps == 666)
            snprintf(value, sizeof value, "%s", ClassText(FT_RACE_DISTANCE));
        else
            snprintf(value, sizeof value, "%d", GameConfig.Laps);
        DItemText(item, outText, "s", value);
        return GameConfig.Laps;
    }
    if (message != DM_ACTIVATE) return 0;
    GameConfig.Laps = StepList(VALUES, 4, GameConfig.Laps, param, 3, 666);
    ClearQualified();
    return GameConfig.Laps;
}

// The text shows the computed count while steps work on the stored setting: with 666 stored and a
// lap of 5000 m it shows 20, yet a step down leads to 10.
i16 DRaceLapsControl(DMenuItem *item, i16 param, i16 message, char *outText, i32 arg) {
    if (message == DM_TEXT) {
        i16 laps = GetNumberOfRaceLaps();
        DItemText(item, outText, "d", (int)laps);
        return laps;
    }
    return DLapsControl(item, param, message, outText, arg);
}

i16 DSessionFamily(DMenuItem *item, i16, i16 message, char *outText, i32 raceType) {
    if (message == DM_TEXT) {
        DItemText(item, outText, "");
        return GameConfig.RaceType == raceType;
    }
    if (message != DM_ACTIVATE) return 0;
    GameConfig.RaceType = (i16)raceType;
    // Practice needs both race type 0 and game type 0; any other pairing clears the flag.
    if (raceType == 0 && GameConfig.GameType == 0)
        GameConfig.Flags |= GCF_PRACTICE;
    else
        GameConfig.Flags &= ~(u32)GCF_PRACTICE;
    // Other race types leave the qualifying flag as it was, so it survives moving from qualifying
    // to the race until ClearQualified drops it.
    if (raceType == 1) GameConfig.Flags |= GCF_QUALIFYING;
    return (i16)raceType;
}

// A track already saved is kept, so a restart during a championship does not replace it with a
// championship track. The save comes before the first round's track is selected.
void StartNewChampionship() {
    // Leaving the championship comes back to this track.
    if (FrontEnd.tracks.trackBeforeChampionship < 0)
        FrontEnd.tracks.trackBeforeChampionship = GameConfig.Track;
    // Rounds count from 0 here; the texts add 1 when they show them.
    FrontEnd.championship.CurrentRound = 0;
    FrontEnd.championship.Flags |= 0x1;
    memset(FrontEnd.championship.TotalScores, 0, sizeof FrontEnd.championship.TotalScores);
    ClearQualified();
    // The first round is raced on its own track, whichever was chosen before.
    const i16 first = ChampionshipRoundTrack(0);
    if (first >= 0 && first != GameConfig.Track) DSelectTrack(first);
}

// The shift is the number of leading game types the item leaves out. With a shift of 1, type 3 is
// reported as choice 2, and a param of 1 selects choice 0, stored as type 1.
i16 DGameTypeControl(DMenuItem *item, i16 param, i16 message, char *outText, i32 shift) {
    if (shift == GAME_TYPE_SHORT) {
        if (message != DM_TEXT && message != DM_ACTIVATE) return 0;
        shift = 0;
    }
    i16 n = (i16)(FT_GAME_TYPES - shift);
    i16 type = GameConfig.GameType;
    if (message == DM_TEXT) {
        // A text of choice buttons alone shows the type by the button lit.
        if (strchr(item->text, '%'))
            DItemText(item, outText, "s", GameTypeName(type));
        else
            DItemText(item, outText, "");
        return (i16)(type - shift);
    }
    if (message != DM_ACTIVATE) return 0;
    i16 next = (i16)(DStepChoice((i16)(type - shift), n, param) + shift);
    SetGameType(next);
    return (i16)(next - shift);
}

i16 DChampionshipRaceControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    // Outside a championship this acts as the ordinary game type choice; during one it shows the
    // round and ignores activation.
    if (GameConfig.GameType != 3) return DGameTypeControl(item, param, message, outText, 0);
    if (message != DM_TEXT) return 0;
    char value[64];
    snprintf(value, sizeof value, "%s %d", ClassText(FT_ROUND), FrontEnd.championship.CurrentRound + 1);
    DItemText(item, outText, "s", value);
    return 0;
}

i16 DGameTypeTextControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message != DM_TEXT) return 0;
    char value[64];
    if (GameConfig.GameType == 3)
        snprintf(value, sizeof value, "%s %d ", GameTypeName(3), FrontEnd.championship.CurrentRound + 1);
    else
        snprintf(value, sizeof value, "%s", GameTypeName(GameConfig.GameType));
    DItemText(item, outText, "s", value);
    return 0;
}

i16 DNewChampionshipControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) DItemText(item, outText, "");
    if (message != DM_ACTIVATE) return 0;
    if (!DConfirm(ClassText(FT_NEW_CHAMPIONSHIP))) return 0;
    // With the saved track forgotten, StartNewChampionship takes the present one as the track to
    // come back to.
    FrontEnd.tracks.trackBeforeChampionship = -1;
    // SetGameType starts a championship only when the type changes to 3, so one already under way
    // has to be restarted directly.
    if (GameConfig.GameType != 3) {
        SetGameType(3);
    } else {
        StartNewChampionship();
    }
    return 1;
}

i16 DPlayersControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    i16 &players = GameConfig.Players;
    if (players < 1 || players > 2) players = 1;
    if (message == DM_TEXT) {
        DItemText(item, outText, "");
        return (i16)(players - 1);
    }
    if (message != DM_ACTIVATE) return 0;
    players = param == 1 || param == 2 ? param : (i16)(players == 1 ? 2 : 1);
    // With one player left, both player selections return to the first, so no screen stays on the
    // second player's settings.
    if (players == 1) DHandlers.editedPlayer = DHandlers.shownPlayer = 0;
    ClearQualified();
    return players;
}

i16 DPlayersTextControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT)
        DItemText(item, outText, "s", ClassText(GameConfig.Players == 2 ? FT_TWO_PLAYERS : FT_ONE_PLAYER));
    return 0;
}

i16 DQuitControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) DItemText(item, outText, "");
    if (message != DM_ACTIVATE) return 0;
    // During a race the left side is true and the question is skipped; elsewhere the player must
    // confirm.
    if (FrontEnd.inRace || DConfirm(ClassText(FT_QUIT_QUESTION))) FrontEnd.quit = 1;
    return 0;
}

i16 DResultsFamily(DMenuItem *item, i16, i16 message, char *outText, i32 qualifying) {
    if (message == DM_TEXT) DItemText(item, outText, "");
    if (message == DM_ACTIVATE) DDisplayResults((i16)qualifying);
    return 0;
}

i16 DLeagueControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) DItemText(item, outText, "");
    if (message == DM_ACTIVATE) DDisplayLeague();
    return 0;
}

i16 DEventTitleControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message != DM_TEXT) return 0;
    char value[96];
    i16 track = GameConfig.Track;
    const char *name = track >= 0 && track < (i16)TRACK_LIST_ENTRIES ? TrackList[track].RealName : "";
    if (GameConfig.GameType == 3) {
        char round[48];
        // If the text does not accept two numbers, the round is shown without the total.
        if (FormatCheckedText(round, sizeof round, ClassText(FT_ROUND_OF), "dd",
                              FrontEnd.championship.CurrentRound + 1, (int)ChampionshipRounds()) == 0)
            snprintf(round, sizeof round, "%s %d", ClassText(FT_ROUND), FrontEnd.championship.CurrentRound + 1);
        // Limiting the name to 32 characters keeps the line within value: at most 47 for the
        // round, a space and 32 make 80, plus the terminator.
        snprintf(value, sizeof value, "%s %.32s", round, name);
    } else
        snprintf(value, sizeof value, "%s %.32s", ClassText(FT_EVENT_TITLE), name);
    DItemText(item, outText, "s", value);
    return 0;
}
