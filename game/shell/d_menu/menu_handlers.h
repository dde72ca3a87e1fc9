// The menu's handler table: 200 slots of which 0..143 hold the game's
// settings, set-up, controls, lobby and results handlers, each a family routine
// (toggle, choice, value list, slider, binding, gear, names, ...) with its field
// or argument.
#pragma once
#include <cstddef>
#include "engine/core/qtypes.h"
#include "game/shell/d_menu/menu_items.h"

// Messages a handler gets.
enum : i16 { DM_TEXT = 1, DM_ACTIVATE = 2, DM_ENTER = 3, DM_LEAVE = 4 };
// Choice steps of DM_ACTIVATE.
enum : i16 { DP_KEEP = -20, DP_DOWN = -10, DP_UP = -9, DP_SLIDER_SET = -9, DP_SLIDER_UP = -8 };
// A handler's text, at most this many bytes with the NUL.
constexpr u32 DMENU_OUT_BYTES = 256;
constexpr u16 DMENU_SLOTS = 200;

typedef i16 (*DMenuFamily)(DMenuItem *item, i16 param, i16 message, char *outText, i32 arg);
struct DHandlerSlot {
    const char *name; // the handler's own name
    DMenuFamily family;
    i32 arg;          // the field's offset in GameConfig, a number, or a binding
};
extern const DHandlerSlot DHandlerTable[DMENU_SLOTS];

// Runs the item's handler; an item without one (or naming an empty slot) gets
// nothing: 0 and outText empty.
i16 DCallHandler(DMenuItem *item, i16 param, i16 message, char *outText);

// The common stepping of an n-way choice: the value kept within 0..n-1, then
// moved by the step (choices outside 1..n keep it).
i16 DStepChoice(i16 value, i16 n, i16 param);
// A 0..99 slider moved by the step; DP_SLIDER_SET takes DSliderMouseValue.
i16 DStepSlider(i16 value, i16 param);

// The handlers' state the loop and the screen share.
struct DHandlerState {
    i16 editedPlayer;   // whose set-up the workshop edits (0/1)
    i16 shownPlayer;    // whose controls the controls screen shows (0/1)
    i16 sliderMouse;    // mouse x minus the slider's left edge, for DP_SLIDER_SET
    i16 capturePlayer;  // the binding being captured: player and binding, -1 none
    i16 captureBinding;
    i32 captureAxes[2][2]; // the joysticks' smoothed axes while capturing
    u8 reported[DMAXNUMMENUITEMS]; // an item text that does not fit its values
};
extern DHandlerState DHandlers;
void DResetHandlerState();

// Formats the item's text with the handler's values when its conversions are
// those of the signature; otherwise the text as it is, reported once per item.
void DItemText(DMenuItem *item, char *outText, const char *signature, ...);

// Shared bodies several slots use.
i16 DDummyControl(DMenuItem *item, i16 param, i16 message, char *outText, i32 arg);
i16 DGameTypeControl(DMenuItem *item, i16 param, i16 message, char *outText, i32 shift);
i16 DLapsControl(DMenuItem *item, i16 param, i16 message, char *outText, i32 arg);
// Laps of a race of the current settings: 666 is a race of 100 km.
i16 GetNumberOfRaceLaps();
// Game type 3: a new championship (round 0, bit 0x1, qualified bit cleared,
// scores zeroed), keeping the track to come back to.
void StartNewChampionship();

// Family routines, by topic file.
i16 DToggleFamily(DMenuItem *, i16, i16, char *, i32 field);
i16 DFlagBitFamily(DMenuItem *, i16, i16, char *, i32 bit);
i16 DAllDamageControl(DMenuItem *, i16, i16, char *, i32);
i16 DShortcutPenaltyControl(DMenuItem *, i16, i16, char *, i32);
i16 DOptimisationModeControl(DMenuItem *, i16, i16, char *, i32);
i16 DLevelOfDetailControl(DMenuItem *, i16, i16, char *, i32);
i16 DColourDepthControl(DMenuItem *, i16, i16, char *, i32);
i16 DUseQenRenderControl(DMenuItem *, i16, i16, char *, i32);
i16 DScreenResolutionControl(DMenuItem *, i16, i16, char *, i32);
i16 DFogControl(DMenuItem *, i16, i16, char *, i32);
i16 DDifficultyControl(DMenuItem *, i16, i16, char *, i32);
i16 DVehiclesFamily(DMenuItem *, i16, i16, char *, i32 which);
enum : i32 { VL_VEHICLES = 0, VL_MAX_RENDER_VEHICLES = 1 };
// DGameTypeControl's shift for slot 85: type 0..3, messages 1 and 2 only.
constexpr i32 GAME_TYPE_SHORT = 100;
i16 DRaceLapsControl(DMenuItem *, i16, i16, char *, i32);
i16 DSessionFamily(DMenuItem *, i16, i16, char *, i32 raceType);
i16 DChampionshipRaceControl(DMenuItem *, i16, i16, char *, i32);
i16 DGameTypeTextControl(DMenuItem *, i16, i16, char *, i32);
i16 DNewChampionshipControl(DMenuItem *, i16, i16, char *, i32);
i16 DPlayersControl(DMenuItem *, i16, i16, char *, i32);
i16 DPlayersTextControl(DMenuItem *, i16, i16, char *, i32);
i16 DQuitControl(DMenuItem *, i16, i16, char *, i32);
i16 DEmptyFamily(DMenuItem *, i16, i16, char *, i32);
i16 DResultsFamily(DMenuItem *, i16, i16, char *, i32 qualifying);
i16 DLeagueControl(DMenuItem *, i16, i16, char *, i32);
i16 DEventTitleControl(DMenuItem *, i16, i16, char *, i32);

// Set-ups (handler_setup.cpp).
i16 DSwapPlayerCarsControl(DMenuItem *, i16, i16, char *, i32);
i16 DSetUpPlayerControl(DMenuItem *, i16, i16, char *, i32);
i16 DFinalDriveControl(DMenuItem *, i16, i16, char *, i32);
i16 DGearControl(DMenuItem *, i16, i16, char *, i32 gear);
i16 DManualGearBoxControl(DMenuItem *, i16, i16, char *, i32);
i16 DTyreFamily(DMenuItem *, i16, i16, char *, i32 firstWheel);
i16 DBikeSetUpTrackControl(DMenuItem *, i16, i16, char *, i32);
i16 DSliderFamily(DMenuItem *, i16, i16, char *, i32 kind);
enum : i32 { SL_FRONT_WING, SL_REAR_WING, SL_BRAKE_BIAS, SL_STEERING_LOCK, SL_FUEL, SL_REAR_BIAS };

// Controls (handler_controls.cpp). A binding argument: player x 16 + binding,
// player 2 for the player the controls screen shows.
i16 DControllerControl(DMenuItem *, i16, i16, char *, i32 player);
i16 DControlsPlayerControl(DMenuItem *, i16, i16, char *, i32);
i16 DControlBindingControl(DMenuItem *, i16, i16, char *, i32 binding);
i16 DControlClashControl(DMenuItem *, i16, i16, char *, i32);
constexpr i32 DSHOWN_PLAYER = 2;

// Names (handler_names.cpp): an argument of kind x 64 + index.
i16 DNamesFamily(DMenuItem *, i16, i16, char *, i32 which);
enum : i32 { NAME_RIDER = 0, NAME_TEAM = 1, NAME_HUMAN = 2, NAME_RIDER_AB = 3 };

// Tracks (handler_tracks.cpp).
i16 DTrackControl(DMenuItem *, i16, i16, char *, i32);
i16 DTrackNameControl(DMenuItem *, i16, i16, char *, i32);
i16 DTrackStepControl(DMenuItem *, i16, i16, char *, i32 step);
i16 DTrackSelectControl(DMenuItem *, i16, i16, char *, i32);
i16 DTrackThumbnailControl(DMenuItem *, i16, i16, char *, i32);
i16 DTrackFactFamily(DMenuItem *, i16, i16, char *, i32 fact);
enum : i32 { TF_LENGTH, TF_DISTANCE, TF_BEST_LAP };

// Network (handler_network.cpp).
i16 DWantedStatusFamily(DMenuItem *, i16, i16, char *, i32 wanted);
i16 DNetworkMenuControl(DMenuItem *, i16, i16, char *, i32);
i16 DLobbyTitleControl(DMenuItem *, i16, i16, char *, i32);
i16 DLobbyChoiceFamily(DMenuItem *, i16, i16, char *, i32 choice);
