// The handler table: each of the 144 slots as its family routine and the field
// or argument it works on; slots 144..199 stay empty (the menu reader refuses
// them).
#include <cstddef>
#include "game/race/controls.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/game_settings.h"
#include "game/shell/network_game.h"

namespace {
// A GameConfig field: its offset, with its size in bytes above bit 16.
#define FIELD(f) ((i32)(offsetof(GameConfigRecord, f) | sizeof(GameConfigRecord::f) << 16))
} // namespace

// A row's position is the number that a FUNCTION= line in the menu file gives, so inserting or
// removing a row would redirect every later item. Slots that share a routine differ by the
// argument, which may pack two values. NAME_RIDER * 64 + 5 is name 5 of its kind, so indexes must
// stay below 64; bindings keep the control below 16 in the same way. FIELD puts the size above bit
// 16: a one-byte field at offset 40 gives 65536 + 40 = 65576, and offsets must stay below 65536.
// Rows not listed are zero-filled.
const DHandlerSlot DHandlerTable[DMENU_SLOTS] = {
    {"DScreenResolutionControl", DScreenResolutionControl, 0}, // 0
    {"DDummyControl", DDummyControl, 0}, // 1
    {"DOptimisationModeControl", DOptimisationModeControl, 0}, // 2
    {"DChaseModeControl", DFlagBitFamily, 0x40}, // 3
    {"DBonusModeControl", DFlagBitFamily, 0x80}, // 4
    {"DGravelTrapsControl", DToggleFamily, FIELD(GravelTraps)}, // 5
    {"DTyreWearControl", DToggleFamily, FIELD(TyreWear)}, // 6
    {"DLevelOfDetailControl", DLevelOfDetailControl, 0}, // 7
    {"DTrackControl", DTrackControl, 0}, // 8
    {"DController1Control", DControllerControl, 0}, // 9
    {"DController2Control", DControllerControl, 1}, // 10
    {"DDummyControl", DDummyControl, 0}, // 11
    {"DGameTypeControl", DGameTypeControl, 0}, // 12
    {"DDifficultyControl", DDifficultyControl, 0}, // 13
    {"DVehiclesControl", DVehiclesFamily, VL_VEHICLES}, // 14
    {"DLapsControl", DLapsControl, 0}, // 15
    {"DPracticeControl", DSessionFamily, 0}, // 16
    {"DQualifyControl", DSessionFamily, 1}, // 17
    {"DRaceControl", DSessionFamily, 2}, // 18
    {"DRiderNameAControl", DNamesFamily, NAME_RIDER_AB * 64 + 0}, // 19
    {"DRiderNameBControl", DNamesFamily, NAME_RIDER_AB * 64 + 1}, // 20
    {"DDummyControl", DDummyControl, 0}, // 21
    {"DNewChampionshipControl", DNewChampionshipControl, 0}, // 22
    {"DDamageSteerControl", DToggleFamily, FIELD(RFlagDamageSteer)}, // 23
    {"DDamageFaringControl", DToggleFamily, FIELD(RFlagDamageFaring)}, // 24
    {"DDamageFatalControl", DToggleFamily, FIELD(RFlagDamageFatal)}, // 25
    {"DDamageRadiatorControl", DToggleFamily, FIELD(RFlagDamageRadiator)}, // 26
    {"DWheelieControl", DToggleFamily, FIELD(RFlagWheelie)}, // 27
    {"DEngineTemperatureControl", DToggleFamily, FIELD(RFlagEngineTemperature)}, // 28
    {"DLoseRearWheelControl", DToggleFamily, FIELD(RFlagLoseRearWheel)}, // 29
    {"DAllDamageControl", DAllDamageControl, 0}, // 30
    {"DSwapPlayerCarsControl", DSwapPlayerCarsControl, 0}, // 31
    {"DSetUpPlayerControl", DSetUpPlayerControl, 0}, // 32
    {"DFinalDriveControl", DFinalDriveControl, 0}, // 33
    {"DGear1Control", DGearControl, 0}, // 34
    {"DGear2Control", DGearControl, 1}, // 35
    {"DGear3Control", DGearControl, 2}, // 36
    {"DGear4Control", DGearControl, 3}, // 37
    {"DGear5Control", DGearControl, 4}, // 38
    {"DGear6Control", DGearControl, 5}, // 39
    {"DPlayerNameControl", DNamesFamily, NAME_HUMAN * 64}, // 40
    {"DManualGearBoxControl", DManualGearBoxControl, 0}, // 41
    {"DFrontTyreControl", DTyreFamily, 0}, // 42
    {"DRearTyreControl", DTyreFamily, 2}, // 43
    {"DBikeSetUpTrackControl", DBikeSetUpTrackControl, 0}, // 44
    {"DThrottleBinding1Control", DControlBindingControl, 0 * 16 + CB_THROTTLE}, // 45
    {"DBrakeBinding1Control", DControlBindingControl, 0 * 16 + CB_BRAKE}, // 46
    {"DSteeringLeftBinding1Control", DControlBindingControl, 0 * 16 + CB_STEER_LEFT}, // 47
    {"DSteeringRightBinding1Control", DControlBindingControl, 0 * 16 + CB_STEER_RIGHT}, // 48
    {"DGearUpBinding1Control", DControlBindingControl, 0 * 16 + CB_GEAR_UP}, // 49
    {"DGearDownBinding1Control", DControlBindingControl, 0 * 16 + CB_GEAR_DOWN}, // 50
    {"DReverseViewBinding1Control", DControlBindingControl, 0 * 16 + CB_REVERSE_VIEW}, // 51
    {"DControlsPlayerControl", DControlsPlayerControl, 0}, // 52
    {"DShownControllerControl", DControllerControl, DSHOWN_PLAYER}, // 53
    {"DThrottleBindingControl", DControlBindingControl, DSHOWN_PLAYER * 16 + CB_THROTTLE}, // 54
    {"DBrakeBindingControl", DControlBindingControl, DSHOWN_PLAYER * 16 + CB_BRAKE}, // 55
    {"DSteeringLeftBindingControl", DControlBindingControl, DSHOWN_PLAYER * 16 + CB_STEER_LEFT}, // 56
    {"DSteeringRightBindingControl", DControlBindingControl, DSHOWN_PLAYER * 16 + CB_STEER_RIGHT}, // 57
    {"DGearUpBindingControl", DControlBindingControl, DSHOWN_PLAYER * 16 + CB_GEAR_UP}, // 58
    {"DGearDownBindingControl", DControlBindingControl, DSHOWN_PLAYER * 16 + CB_GEAR_DOWN}, // 59
    {"DReverseViewBindingControl", DControlBindingControl, DSHOWN_PLAYER * 16 + CB_REVERSE_VIEW}, // 60
    {"DEmptyControl1", DEmptyFamily, 0}, // 61
    {"DControlClashControl", DControlClashControl, 0}, // 62
    {"DEmptyControl2", DEmptyFamily, 0}, // 63
    {"DHostGameControl", DWantedStatusFamily, NGS_Hosting}, // 64
    {"DJoinGameControl", DWantedStatusFamily, NGS_Joined}, // 65
    {"DLeaveNetworkGameControl", DWantedStatusFamily, NGS_Connected}, // 66
    {"DEnquireGamesControl", DWantedStatusFamily, NGS_Enquired}, // 67
    {"DStartNetworkGameControl", DWantedStatusFamily, NGS_HostedGameStarted}, // 68
    {"DNetworkMenuControl", DNetworkMenuControl, 0}, // 69
    {"DLobbyTitleControl", DLobbyTitleControl, 0}, // 70
    {"DLobbyChoice1Control", DLobbyChoiceFamily, 0}, // 71
    {"DLobbyChoice2Control", DLobbyChoiceFamily, 1}, // 72
    {"DPlayersControl", DPlayersControl, 0}, // 73
    {"DLeagueControl", DLeagueControl, 0}, // 74
    {"DQualifyResultsControl", DResultsFamily, 1}, // 75
    {"DRaceResultsControl", DResultsFamily, 0}, // 76
    {"DTrackThumbnailControl", DTrackThumbnailControl, 0}, // 77
    {"DDummyControl", DDummyControl, 0}, // 78
    {"DDummyControl", DDummyControl, 0}, // 79
    {"DChampionshipRaceControl", DChampionshipRaceControl, 0}, // 80
    {"DTrackLengthControl", DTrackFactFamily, TF_LENGTH}, // 81
    {"DRaceDistanceControl", DTrackFactFamily, TF_DISTANCE}, // 82
    {"DBestLapControl", DTrackFactFamily, TF_BEST_LAP}, // 83
    {"DRaceLapsControl", DRaceLapsControl, 0}, // 84
    {"DGameTypeShortControl", DGameTypeControl, GAME_TYPE_SHORT}, // 85
    {"DGameTypeUpperControl", DGameTypeControl, 2}, // 86
    {"DGameTypeTextControl", DGameTypeTextControl, 0}, // 87
    {"DTrackNameControl", DTrackNameControl, 0}, // 88
    {"DTrackPreviousControl", DTrackStepControl, -1}, // 89
    {"DTrackNextControl", DTrackStepControl, 1}, // 90
    {"DShortcutPenaltyControl", DShortcutPenaltyControl, 0}, // 91
    {"DPlayersTextControl", DPlayersTextControl, 0}, // 92
    {"DTrackSelectControl", DTrackSelectControl, 0}, // 93
    {"DColourDepthControl", DColourDepthControl, 0}, // 94
    {"DUseQenRenderControl", DUseQenRenderControl, 0}, // 95
    {"DMaxRenderVehiclesControl", DVehiclesFamily, VL_MAX_RENDER_VEHICLES}, // 96
    {"DFogControl", DFogControl, 0}, // 97
    {"DFrontWingControl", DSliderFamily, SL_FRONT_WING}, // 98
    {"DRearWingControl", DSliderFamily, SL_REAR_WING}, // 99
    {"DBrakeBiasControl", DSliderFamily, SL_BRAKE_BIAS}, // 100
    {"DSteeringLockControl", DSliderFamily, SL_STEERING_LOCK}, // 101
    {"DFuelControl", DSliderFamily, SL_FUEL}, // 102
    {"DFuelConsumptionControl", DToggleFamily, FIELD(RFlagFuelConsumption)}, // 103
    {"DQuitControl", DQuitControl, 0}, // 104
    {"DRiderNames0Control", DNamesFamily, NAME_RIDER * 64 + 0}, // 105
    {"DRiderNames1Control", DNamesFamily, NAME_RIDER * 64 + 1}, // 106
    {"DRiderNames2Control", DNamesFamily, NAME_RIDER * 64 + 2}, // 107
    {"DRiderNames3Control", DNamesFamily, NAME_RIDER * 64 + 3}, // 108
    {"DRiderNames4Control", DNamesFamily, NAME_RIDER * 64 + 4}, // 109
    {"DRiderNames5Control", DNamesFamily, NAME_RIDER * 64 + 5}, // 110
    {"DRiderNames6Control", DNamesFamily, NAME_RIDER * 64 + 6}, // 111
    {"DRiderNames7Control", DNamesFamily, NAME_RIDER * 64 + 7}, // 112
    {"DRiderNames8Control", DNamesFamily, NAME_RIDER * 64 + 8}, // 113
    {"DRiderNames9Control", DNamesFamily, NAME_RIDER * 64 + 9}, // 114
    {"DRiderNames10Control", DNamesFamily, NAME_RIDER * 64 + 10}, // 115
    {"DRiderNames11Control", DNamesFamily, NAME_RIDER * 64 + 11}, // 116
    {"DRiderNames12Control", DNamesFamily, NAME_RIDER * 64 + 12}, // 117
    {"DRiderNames13Control", DNamesFamily, NAME_RIDER * 64 + 13}, // 118
    {"DRiderNames14Control", DNamesFamily, NAME_RIDER * 64 + 14}, // 119
    {"DRiderNames15Control", DNamesFamily, NAME_RIDER * 64 + 15}, // 120
    {"DRiderNames16Control", DNamesFamily, NAME_RIDER * 64 + 16}, // 121
    {"DRiderNames17Control", DNamesFamily, NAME_RIDER * 64 + 17}, // 122
    {"DRiderNames18Control", DNamesFamily, NAME_RIDER * 64 + 18}, // 123
    {"DRiderNames19Control", DNamesFamily, NAME_RIDER * 64 + 19}, // 124
    {"DRiderNames20Control", DNamesFamily, NAME_RIDER * 64 + 20}, // 125
    {"DRiderNames21Control", DNamesFamily, NAME_RIDER * 64 + 21}, // 126
    {"DRiderNames22Control", DNamesFamily, NAME_RIDER * 64 + 22}, // 127
    {"DRiderNames23Control", DNamesFamily, NAME_RIDER * 64 + 23}, // 128
    {"DTeamNames0Control", DNamesFamily, NAME_TEAM * 64 + 0}, // 129
    {"DTeamNames1Control", DNamesFamily, NAME_TEAM * 64 + 1}, // 130
    {"DTeamNames2Control", DNamesFamily, NAME_TEAM * 64 + 2}, // 131
    {"DTeamNames3Control", DNamesFamily, NAME_TEAM * 64 + 3}, // 132
    {"DTeamNames4Control", DNamesFamily, NAME_TEAM * 64 + 4}, // 133
    {"DTeamNames5Control", DNamesFamily, NAME_TEAM * 64 + 5}, // 134
    {"DTeamNames6Control", DNamesFamily, NAME_TEAM * 64 + 6}, // 135
    {"DTeamNames7Control", DNamesFamily, NAME_TEAM * 64 + 7}, // 136
    {"DTeamNames8Control", DNamesFamily, NAME_TEAM * 64 + 8}, // 137
    {"DTeamNames9Control", DNamesFamily, NAME_TEAM * 64 + 9}, // 138
    {"DTeamNames10Control", DNamesFamily, NAME_TEAM * 64 + 10}, // 139
    {"DTeamNames11Control", DNamesFamily, NAME_TEAM * 64 + 11}, // 140
    {"DEventTitleControl", DEventTitleControl, 0}, // 141
    {"DBrakeBias2Control", DSliderFamily, SL_REAR_BIAS}, // 142
    {"DSpinOffRoadControl", DToggleFamily, FIELD(RFlagSpinOffRoad)}, // 143
};
