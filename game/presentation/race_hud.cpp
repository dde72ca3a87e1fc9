// The HUD drawn over each camera's view every frame: steering arrows, the
// text and speed panels, the assist icons, the message line, the leader mark
// and the hint line. Drawing reads the race and writes none of it.
#include <cstdio>
#include <cstdlib>
#include "engine/display2d/font.h"
#include "engine/display2d/sprite_port.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/presentation/hud.h"
#include "game/presentation/hud_fonts.h"
#include "game/presentation/hud_text.h"
#include "game/presentation/lap_time_text.h"
#include "game/presentation/messages.h"
#include "game/presentation/prompts.h"
#include "game/presentation/replay.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/track/start_lights.h"
#include "game/track/time_format.h"

namespace {

// Lays out one camera's rectangle from its margin and font heights and draws the followed car's
// state into it. DrawRaceHud is the entry point: it turns away a camera without a valid car, picks
// the panels by the display status, then handles messages, the leader mark and the hint. The
// helpers take the view and the car, and measure and draw through small wrappers that do nothing
// for a font that is not open. Order counts at the end, because the leader mark and the hint ask
// whether a message is showing, which the step before them can change.
constexpr u8 GLYPH_AUTO_BRAKE = 34, GLYPH_RACING_LINE = 35, GLYPH_STEERING = 36, GLYPH_PENALTY = 37;
constexpr u8 GLYPH_LEFT = 145, GLYPH_RIGHT = 146, GLYPH_LEADER = 147;
constexpr i32 WIDEST_SPEED = 5497;  // the speed whose reading sets the panel's width
// Bounds the lamp buffer in StartLights, so a track with more facets shows the first eight.
constexpr u32 MAX_LIGHTS = 8;

// The camera's view in the race port.
struct View {
    i32 x, y, w, h;
};

View ViewOf(const CameraControl *camera) {
    const u16 *r = camera->ViewPortRect;
    return View{r[0], r[1], r[2], r[3]};
}

// A closed font measures 0 and draws nothing, so the layout code can run without testing the font
// itself.
i32 Width(const char *text, u16 font) { return FontIsOpen(font) ? StringWidth(text, font) : 0; }
i32 Height(const char *text, u16 font) { return FontIsOpen(font) ? StringHeight(text, font) : 0; }

void Text(const char *text, i32 x, i32 y, u16 font) {
    if (FontIsOpen(font)) DrawString(text, x, y, font, 0);
}

void Glyph(u8 code, i32 x, i32 y, u16 font) {
    if (FontIsOpen(font)) DrawChar(code, x, y, font, 0);
}

i32 GlyphWidth(u8 code, u16 font) { return !FontIsOpen(font) ? 0 : CharCellWidth(code, font); }
i32 GlyphHeight(u8 code, u16 font) { return !FontIsOpen(font) ? 0 : CharCellHeight(code, font); }

// The height of a sample time serves as the row pitch. With the panel font closed it is 0, which
// also lifts the assist icons to the top margin.
i32 Row() { return Height("0:00.00", HudFonts.Panel); }

void SteeringArrows(const View &v, const CarControl *c) {
    // The dead zone is inclusive: a lock of 50 shows nothing, 51 the right arrow and -51 the left.
    if (PlayBackActive || c->WrongWay || abs(c->ModelSteer) <= 50) return;
    const u16 font = HudFonts.Grid;
    const i32 y = v.y + v.h / 2 - 8;
    // Right is the positive side of the lock, as of every lateral offset.
    if (c->ModelSteer > 0) Glyph(GLYPH_RIGHT, v.x + v.w - GlyphWidth(GLYPH_RIGHT, font) - 1, y, font);
    else Glyph(GLYPH_LEFT, v.x + 1, y, font);
}

// One '!' per lit lamp and a blank per dark one, centred at the top.
void StartLights(const View &v) {
    if (GameConfig.RaceType != 2 || StartSequenceDone()) return;
    const u32 total = NumStartLightFacets < MAX_LIGHTS ? NumStartLightFacets : MAX_LIGHTS;
    if (total == 0) return;
    const i32 shown = StartLightsShown();
    char lamps[MAX_LIGHTS + 1];
    // The cast keeps the comparison signed. Five lamps with three lit give three '!' and two
    // blanks; a count of 0 or less leaves them all dark.
    for (u32 n = 0; n < total; ++n) lamps[n] = (i32)n < shown ? '!' : ' ';
    lamps[total] = 0;
    const u16 font = HudFonts.General;
    Text(lamps, v.x + (v.w - Width(lamps, font)) / 2, v.y + HudMargin(), font);
}

// Rows count down from y, which the replay caption pushes down by one row. The lap line keeps the
// second row even when no position line is drawn. The start lights hang from the view's top margin
// instead, so the caption does not move them.
void TextPanel(const View &v, u16 car, const CarControl *c) {
    const u16 font = HudFonts.Panel;
    const i32 m = HudMargin(), row = Row();
    const i32 left = v.x + m, right = v.x + v.w - m;
    i32 y = v.y + m;
    char line[HUD_TEXT_BYTES];
    if (PlayBackActive && RaceClock >= 128) {
        const char *caption = GameText(348);
        Text(caption, v.x + (v.w - Width(caption, font)) / 2, y, font);
        y += row;
    }
    if (GridStartMode == 1 || GridStartMode == 2) {
        FormatPositionLine(line, sizeof line, car);
        Text(line, left, y, font);
    }
    FormatLapsLine(line, sizeof line, c->Lap, NumRaceLaps);
    Text(line, left, y + row, font);
    StartLights(v);
    // The lap times in a column at the right, unless the layout puts them left.
    const bool leftAligned = GlobalInfo.LapTimeFlags & 1;
    // Each text is measured on its own against a fixed right edge. In a view 640 wide at x 0 with
    // a margin of 8, a time 60 wide starts at 572.
    auto timeAt = [&](const char *text, i32 ty) {
        Text(text, leftAligned ? left : right - Width(text, font), ty, font);
    };
    FormatTime(line, c->LapClocks);
    timeAt(line, y);
    if (!PlayBackActive && c->BestLapClocks != NO_TIME) {
        FormatTime(line, c->BestLapClocks);
        timeAt(line, y + row);
    }
    if (c->TimeHoldCount > 0) {
        const i32 shown = ShownLapValue(car);
        // The flag is true strictly within 6000 of zero: 5999 and -5999 pass true, 6000 and -6000
        // pass false.
        FormatLapTime(shown, line, abs(shown) >= 6000 ? false : true);
        timeAt(line, y + 2 * row);
    }
}

void SpeedPanel(const View &v, u16 car, const CarControl *c) {
    const u16 font = HudFonts.Panel;
    const i32 m = HudMargin(), row = Row();
    char widest[HUD_TEXT_BYTES], line[HUD_TEXT_BYTES];
    FormatSpeedText(widest, sizeof widest, WIDEST_SPEED);
    FormatSpeedText(line, sizeof line, c->speed);
    const i32 right = v.x + v.w - m;
    const i32 bottom = v.y + v.h - (i32)MessageLineHeight;
    // Placed by the width of the widest reading, not its own, so the left edge stays put as the
    // speed gains or loses digits.
    Text(line, right - Width(widest, font), bottom - 2 * row, font);
    snprintf(line, sizeof line, "(%c)", GearLetter(car));
    Text(line, right - Width(line, font), bottom - row, font);
}

void AssistIcons(const View &v, const CameraControl *camera, const CarControl *c, u8 status) {
    if (PlayBackActive) return;
    const u16 font = HudFonts.General;
    const i32 m = HudMargin();
    // Three panel rows down clears the lap time column that TextPanel draws at the right.
    i32 x = v.x + v.w - m, y = v.y + m + 3 * Row();
    auto icon = [&](u8 code) {
        // x is the right edge of the next icon. Split screen runs the icons leftwards and a single
        // view downwards, both by glyph height plus margin.
        Glyph(code, x - GlyphWidth(code, font), y, font);
        const i32 step = GlyphHeight(code, font) + m;
        if (SplitScreen) x -= step;
        else y += step;
    };
    if (status != 3) {
        if (c->AutoBrakeFlag) icon(GLYPH_AUTO_BRAKE);
        if (c->SteeringAssistFlag) icon(GLYPH_STEERING);
        if (camera->RacingLine) icon(GLYPH_RACING_LINE);
    }
    // The penalty icon ignores the status test above. Bit 7 of the shifted clock blinks it, 128
    // counts on and 128 off: clock 117 gives 128 and shows, 245 gives 256 and hides.
    if ((c->PenaltyBits & PEN_OPEN) && ((RaceClock + 11) & 0x80)) icon(GLYPH_PENALTY);
}

// More laps than every other user car, or as many and at least as far.
bool LeadsUserCars(u16 car, const CarControl *c) {
    for (i16 other = 0; other < NumCars; ++other) {
        if (other == (i16)car || !CarIsValid(other) || CarTable[other]->CarType != CAR_USER) continue;
        const CarControl *o = CarTable[other];
        // Lap 4 at distance 10 beats lap 3 at 700. Cars level on both lap and distance do not rule
        // each other out, so both count as leading.
        if (c->Lap < o->Lap || (c->Lap == o->Lap && c->RaceDistance < o->RaceDistance)) return false;
    }
    return true;
}

void HintLine(const View &v, const CameraControl *camera, u16 car, const CarControl *c) {
    if (!camera->HelpLevel || !CameraHelpText(camera) || c->CarType != CAR_USER) return;
    if (c->InPitLane || (c->Flags2 & CF2_PIT_LANE) || (c->Flags & (CF_OUT_OF_CONTROL | CF_FINISHED))) return;
    const u16 font = HudFonts.Panel;
    const char *text = CarHintText(car);
    const i32 x = v.x + (v.w - Width(text, font)) / 2;
    const bool showing = MessageIsShowing(car);
    // Here the hint sits at the top, and yields to a message only in a window taller than 240. In
    // the other case it shares the bottom of the view with the messages, so it waits until none is
    // showing.
    if (camera->HelpShown == 0 && !SplitScreen) {
        if (!(showing && GameConfig.WindowHeight > 240)) Text(text, x, v.y + 2, font);
        return;
    }
    if (showing || (NetworkRace && car != (u16)PlayerCar[0])) return;
    const i32 above = GameConfig.WindowHeight > 240 ? 32 : 18;
    Text(text, x, v.y + v.h - above + 2, font);
}

}  // namespace

void DrawRaceHud(CameraControl *camera) {
    if (!camera || (GameConfig.Flags & GCF_DEMO_RUN)) return;
    const u16 car = camera->FollowedCar;
    if (!CarIsValid((i16)car)) return;
    const CarControl *c = CarTable[car];
    const View v = ViewOf(camera);
    SetTextTransparent();
    const bool user = c->CarType == CAR_USER;
    if (user && camera->HelpLevel) SteeringArrows(v, c);
    const u8 status = DisplayPanelStatus(camera);
    // This flag takes away the speed panel alone. Status 0 draws both panels, 1 the text panel and
    // 2 the speed panel.
    const bool panels = !(ViewFlags(camera->View) & VF_HIDE_PANEL);
    if (status == 0 || status == 1) TextPanel(v, car, c);
    if (panels && (status == 0 || status == 2)) SpeedPanel(v, car, c);
    AssistIcons(v, camera, c, status);
    // Tied to the first camera because this function runs once per camera; a second view would
    // otherwise step the title twice a frame.
    if (camera == CameraControls[0]) {
        StepPanelTitle();
        if (PlayBackActive && ReplayCaptionTimer >= 1 && ReplayCaption[0])
            DrawShadedText(ReplayCaption, -1, (i16)(v.y + (i32)MessageLineHeight + 1), HudFont);
    }
    if (RacePort != 0xFFFF) SetCurrentSpritePort(RacePort);
    if (!PlayBackActive) {
        // The countdown shown is the HUD's own copy: the session's clocks are
        // the race's, and drawing runs per camera or not at all.
        const i32 countdown = StartCountdown;
        const MessageSlot &slot = MessageSlots[car];
        // The slot is free once its time has run out or its priority is below 1. Under 3000 the
        // clock message may be posted on each draw, above that at exact multiples: 6000 passes,
        // 6001 does not.
        if ((slot.TimeLeft <= 0 || slot.Priority < 1) && (countdown < 3000 || countdown % 3000 == 0))
            ShowQualifyingClockMessage(car, countdown);
    }
    if (MessageIsShowing(car) && PanelTitleClosed())
        DrawMessageSlot(car, (u16)(v.y + v.h - (i32)MessageLineHeight));
    if (user && GridStartMode == 2 && RacePlayers >= 2 && !MessageIsShowing(car) && LeadsUserCars(car, c))
        Glyph(GLYPH_LEADER, 1, v.y + v.h - 1 - GlyphHeight(GLYPH_LEADER, HudFont), HudFont);
    HintLine(v, camera, car, c);
}

// The per-car panel of this configuration draws nothing: only the port is
// chosen for what follows.
void DrawCameraPanel(CameraControl *camera) {
    if (!camera || RacePort == 0xFFFF) return;
    SetCurrentSpritePort(RacePort);
}
