// The race's on-screen messages: slots taken by priority, parts laid out in
// the line at the bottom of camera 1's view, and the posting routines.
#include "game/presentation/messages.h"
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include "engine/core/error.h"
#include "engine/display2d/font.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/hud_fonts.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/replay.h"
#include "game/race/car_geometry.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/track/time_format.h"

// Keeps one message line per car and hands it to whichever text claims it with enough priority. A
// post normally claims the slot, then starts it, which empties it and takes the line's place from
// camera 1's view, and then adds parts, each laid out as it arrives. Post runs these steps in that
// order, while ShowMessage starts the slot without a claim. All of this lives in MessageSlots,
// where a slot counts as showing while its time left is above zero. Drawing uses the stored
// positions and does not look at the time.
MessageSlot MessageSlots[MESSAGE_SLOTS];
u16 HudFont = 0xFFFF;
u16 MessageLineHeight;

namespace {

constexpr u16 PLAYER_NAMES = 8;
constexpr u16 RIDER_NAMES = 24;
constexpr u16 NAME_BYTES = 32;

// A font that failed to open measures and draws nothing (it was reported then).
i32 Width(const char *text, u16 font) { return FontIsOpen(font) ? StringWidth(text, font) : 0; }
i32 Height(const char *text, u16 font) { return FontIsOpen(font) ? StringHeight(text, font) : 0; }

// This is the bounds check for slot numbers: the functions that take one test for null before
// touching the slot.
MessageSlot *Slot(u16 slot) { return slot < MESSAGE_SLOTS ? &MessageSlots[slot] : nullptr; }

// Lays the parts of one row (same y request) that ask to be centred side by
// side, their total width centred in the line.
void CentreRow(MessageSlot &m, i16 row) {
    i32 total = 0;
    for (u16 p = 0; p < m.PartCount; ++p)
        if (m.XRequests[p] == -1 && m.YRequests[p] == row) total += Width(m.Texts[p], m.Fonts[p]);
    i32 x = ((i32)m.Width - total) / 2;
    for (u16 p = 0; p < m.PartCount; ++p) {
        if (m.XRequests[p] != -1 || m.YRequests[p] != row) continue;
        m.XPositions[p] = (i16)x;
        x += Width(m.Texts[p], m.Fonts[p]);
    }
}

i16 AddPart(u16 slot, i16 x, i16 y, const char *text, u16 font, bool upper) {
    MessageSlot *m = Slot(slot);
    if (!m) return 0;
    if (m->PartCount >= MESSAGE_PARTS) {
        Error(ERR_MINOR, 0, "Too many parts for message AddMessagePart()\n");
        return 0;
    }
    // The terminator counts, so the longest text is 63 characters.
    if (strlen(text) + 1 > MESSAGE_PART_BYTES) {
        Error(ERR_MINOR, 0, "Message too long \"%s\" AddMessagePart\n", text);
        return 0;
    }
    // The count goes up before the layout below, so CentreRow includes the new part.
    const u16 p = m->PartCount++;
    m->XRequests[p] = x;
    m->YRequests[p] = y;
    char *stored = m->Texts[p];
    memcpy(stored, text, strlen(text) + 1);
    if (upper)
        for (char *c = stored; *c; ++c)
            if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
    m->Fonts[p] = font;
    // The height is measured on the stored copy, after any upper-casing, because that is the text
    // drawn.
    const i32 H = m->Height, h = Height(stored, font);
    i32 top = y;
    if (y == -1) top = (H - h) / 2;
    else if (y == -2) top = SplitScreen ? (H - h) / 2 : H - h - 1;
    else if (y == -3) top = SplitScreen ? (H - h) / 2 : 1;
    m->YPositions[p] = (i16)top;
    m->XPositions[p] = x;
    // The whole row is laid out again, so centred parts added earlier move left to make room. The
    // request y, not the computed top, identifies the row.
    if (x == -1) CentreRow(*m, y);
    return 1;
}

// A message of the given parts in the middle row, when the slot is claimed.
void Post(u16 car, i16 priority, std::initializer_list<const char *> parts, i16 row = -1) {
    // A refused claim leaves the showing message whole, since nothing is cleared until
    // StartMessage.
    if (ClaimMessage(car, priority) != 0) return;
    StartMessage(car, MESSAGE_TICKS);
    for (const char *part : parts) AddMessagePart(car, -1, row, part, HudFont);
}

// The car's name with a blank after it.
const char *NameThen(u16 car) {
    // The buffer is shared by all calls, so a caller copies the text out before another name can
    // overwrite it.
    static char text[NAME_BYTES + 2];
    snprintf(text, sizeof text, "%s ", PlayerDisplayName(car));
    return text;
}

void PostNameThenText(u16 car, i16 priority, u32 text) {
    char name[NAME_BYTES + 2];
    snprintf(name, sizeof name, "%s", NameThen(car));
    Post(car, priority, {name, GameText(text)});
}

// Name, blank and best lap on the top line, as the lap-time messages show it.
void PostBestLap(u16 slot, u16 car, i16 priority, u32 caption) {
    // The slot is where the message shows and car is whose lap it reports; they may differ. The
    // car is tested before the claim, so an invalid one does not change the slot's priority.
    if (!CarIsValid((i16)car) || ClaimMessage(slot, priority) != 0) return;
    char time[16];
    FormatTime(time, CarTable[car]->BestLapClocks);
    StartMessage(slot, MESSAGE_TICKS);
    AddMessagePart(slot, -1, -3, GameText(caption), HudFont);
    AddMessagePart(slot, -1, -3, PlayerDisplayName(car), HudFont);
    AddMessagePart(slot, -1, -3, " ", HudFont);
    AddMessagePart(slot, -1, -3, time, HudFont);
}

}  // namespace

void StartMessage(u16 slot, i32 time) {
    MessageSlot *m = Slot(slot);
    if (!m) return;
    m->PartCount = 0;
    m->TimeLeft = time;
    const CameraControl *camera = CameraControls[0];
    if (!camera) {  // outside a race: a line nothing can be drawn in
        // DrawMessageSlot skips a line of zero width or height, though the slot still counts as
        // showing while its time lasts.
        m->X = m->Y = m->Width = m->Height = 0;
        return;
    }
    const u16 *view = camera->ViewPortRect;
    m->X = view[0];
    m->Width = view[2];
    m->Height = MessageLineHeight;
    // The line ends at the view's lower edge: a view at y 0, 200 high, with a line height of 16,
    // puts it at 184.
    m->Y = (u16)(view[1] + view[3] - MessageLineHeight);
}

i16 AddMessagePart(u16 slot, i16 x, i16 y, const char *text, u16 font) {
    return AddPart(slot, x, y, text, font, true);
}

i16 AddMessagePartAsIs(u16 slot, i16 x, i16 y, const char *text, u16 font) {
    return AddPart(slot, x, y, text, font, false);
}

i16 ClaimMessage(u16 slot, i16 priority) {
    MessageSlot *m = Slot(slot);
    // Only a showing message of strictly higher priority refuses the claim. Against a showing 5, a
    // 3 is refused and another 5 replaces it; once the time has run out, any priority gets in.
    if (!m || (m->TimeLeft >= 1 && m->Priority > priority)) return 1;
    m->Priority = priority;
    return 0;
}

// The slot keeps the priority it had, so this text replaces whatever is showing but is then
// defended at the old rank.
void ShowMessage(u16 car, const char *text) {
    if (!Slot(car)) return;
    StartMessage(car, MESSAGE_TICKS);
    AddMessagePart(car, -1, -1, text, HudFont);
}

void ShowMessage(u16 car, const char *text, i16 priority) {
    ShowMessage(car, text);
    SetMessagePriority(car, priority);
}

void ShowPriorityMessage(u16 car, const char *text, i16 priority) {
    // The claim has already stored the priority, so the form of ShowMessage without one is enough.
    if (ClaimMessage(car, priority) == 0) ShowMessage(car, text);
}

void ShowMessageToAll(const char *text, i16 priority) {
    for (u16 car = 0; car < MESSAGE_SLOTS; ++car) {
        if (!CarIsValid((i16)car)) continue;
        ShowMessage(car, text);
        SetMessagePriority(car, priority);
    }
}

void SetMessagePriority(u16 car, i16 priority) {
    if (MessageSlot *m = Slot(car)) m->Priority = priority;
}

void ClearMessageTimers() {
    // Parts and priorities stay behind, but ClaimMessage ignores the priority of a slot with no
    // time left.
    for (MessageSlot &m : MessageSlots) m.TimeLeft = 0;
}

bool MessageIsShowing(u16 car) {
    const MessageSlot *m = Slot(car);
    return m && m->TimeLeft > 0;
}

void DrawMessageSlot(u16 slot, u16 top) {
    const MessageSlot *m = Slot(slot);
    if (!m || m->Width == 0 || m->Height == 0) return;
    // The shift moves all parts together and keeps their rows: a line at 184 drawn at top 10
    // shifts by -174.
    const i32 shift = top == 0xFFFF ? 0 : (i32)top - m->Y;
    for (u16 p = 0; p < m->PartCount; ++p)
        if (FontIsOpen(m->Fonts[p]))
            DrawString(m->Texts[p], m->X + m->XPositions[p], m->Y + m->YPositions[p] + shift, m->Fonts[p], 0);
}

void ShowCarAheadName(u16 slot, u16 car) {
    char text[NAME_BYTES + 4];
    snprintf(text, sizeof text, "<%s>", PlayerDisplayName(car));
    Post(slot, 3, {text});
}

void ShowCarBehindName(u16 slot, u16 car) { ShowCarAheadName(slot, car); }
void ShowCarNameMessage(u16 car) { Post(car, 3, {PlayerDisplayName(car)}); }

void ShowLapTimeMessage(u16 car) {
    // On a full screen each valid car's slot gets the lap. On a split screen only one does: the
    // car's own if camera 2 follows it, otherwise that of the car camera 1 follows.
    if (!SplitScreen) {
        for (u16 slot = 0; slot < MESSAGE_SLOTS; ++slot)
            if (CarIsValid((i16)slot)) PostBestLap(slot, car, 5, 262);
        return;
    }
    const CameraControl *second = CameraControls[1];
    const CameraControl *first = CameraControls[0];
    if (second && second->FollowedCar == car) PostBestLap(car, car, 5, 262);
    else if (first) PostBestLap(first->FollowedCar, car, 5, 262);
}

void ShowTrackBestLapMessage(u16 car) { PostBestLap(car, car, 6, 316); }

void ShowOtherCarOutMessage(u16 car) {
    char name[NAME_BYTES + 2];
    snprintf(name, sizeof name, "%s", NameThen(car));
    // The loop includes the car's own slot. There ShowCarOutMessage, at 14, outranks this 8
    // whichever is posted first.
    for (u16 slot = 0; slot < MESSAGE_SLOTS; ++slot)
        if (CarIsValid((i16)slot)) Post(slot, 8, {name, GameText(259)});
}

void ShowCarFinishedMessage(u16 car) {
    if (!PlayBackPlaying) PostNameThenText(car, 9, 258);
}

void ShowTimedLapMessage(u16 car) { Post(car, 10, {GameText(336)}); }
void ShowSessionOverMessage(u16 car) { PostNameThenText(car, 11, 260); }
// Every car's slot shows the winner, as another car out does.
void ShowWinnerMessage(u16 car) {
    if (!CarIsValid((i16)car)) return;
    char name[NAME_BYTES + 2];
    snprintf(name, sizeof name, "%s", NameThen(car));
    for (u16 slot = 0; slot < MESSAGE_SLOTS; ++slot)
        if (CarIsValid((i16)slot)) Post(slot, 12, {name, GameText(263)});
}
void ShowCarOutMessage(u16 car) { Post(car, 14, {GameText(257)}); }

void ShowPenaltyMessage(u16 car) {
    if (CarIsRacing((i16)car)) PostNameThenText(car, 15, 255);
}

void ShowRetiredMessage(u16 car) { PostNameThenText(car, 16, 256); }

void ShowFuelWarning(u16 car) {
    char name[NAME_BYTES + 2], warning[MESSAGE_PART_BYTES];
    snprintf(name, sizeof name, "%s", NameThen(car));
    // Cutting the text to the part size here means AddPart can't refuse it as too long.
    snprintf(warning, sizeof warning, " %s", GameText(321));
    Post(car, 16, {name, warning});
}

void ShowDemoRestartMessage(u16 car) { Post(car, 17, {"ECTS DEMO RACE RESTARTING"}); }

void ShowDemoEndingMessage(u16 car) {
    char name[NAME_BYTES + 2];
    snprintf(name, sizeof name, "%s", NameThen(car));
    for (u16 slot = 0; slot < MESSAGE_SLOTS; ++slot)
        if (CarIsValid((i16)slot)) Post(slot, 18, {name, "DEMO ENDING"});
}

void ShowPitCallMessage(u16 car) {
    Post(car, 19, {GameText(261)});
    ShowTeamMatePitMessage(car);
}

void ShowTeamMatePitMessage(u16 car) {
    const i16 mate = FindTeamMate((i16)car);
    // FindTeamMate's result is tested for a negative number before it is converted to an unsigned
    // slot.
    if (mate >= 0 && CarIsRacing(mate)) Post((u16)mate, 19, {GameText(261)});
}

void ShowPitTyresMessage(u16 car) {
    if (!CarIsValid((i16)car)) return;
    const CarControl *c = CarTable[car];
    // Automatic choice shows text 264, and tyres 0 to 3 show 265 to 268; the mask keeps the number
    // in that range.
    const u32 text = c->AutoTyreFlag ? 264 : 265 + (c->PitTyres & 3);
    Post(car, 21, {GameText(text)});
}

void ShowQualifyingClockMessage(u16 car, i32 clock) {
    if (!Slot(car)) return;
    char time[16], text[MESSAGE_PART_BYTES];
    FormatTime(time, clock);
    FormatGameText(text, sizeof text, 253, "sd", time, (int)CountCarsRacingOnTrack());
    StartMessage(car, MESSAGE_TICKS);
    AddMessagePart(car, -1, -3, text, HudFont);
    // No claim is made, so the clock overwrites the slot. Priority 0 then lets any message of
    // priority 0 or above replace it.
    SetMessagePriority(car, 0);
}

void ShowScreenSavedMessage(u16 car) { ShowMessage(car, GameText(322)); }

void StartPenaltyCountdown(u16 car) {
    if (car < MAX_CARS) PendingPenaltyTimer[car] = 1500;
}

void CyclePitTyres(u16 car) {
    if (!CarIsRacing((i16)car) || GameConfig.Difficulty == 0) return;
    CarControl *c = CarTable[car];
    if (!c->ChangeTyreFlag) return;
    if (c->AutoTyreFlag) {
        c->AutoTyreFlag = 0;
    } else {
        // The choice runs from automatic through tyres 0, 1, 2 and 3 and back to automatic. The
        // wrap leaves PitTyres at 0, so leaving automatic shows tyre 0 first.
        c->PitTyres = (u8)((c->PitTyres + 1) & 3);
        if (c->PitTyres == 0) c->AutoTyreFlag = 1;
    }
    ShowPitTyresMessage(car);
}

const char *PlayerDisplayName(u16 car) {
    // The result points into one static buffer that the next call overwrites, so copy it before
    // asking for a second name.
    static char name[NAME_BYTES + 1];
    if (car >= RIDER_NAMES) return "";
    const i16 slot = CarPlayerSlot((i16)car, false);
    if (slot >= 0) {
        const u16 player = CarPlayerNumber((i16)car);
        if (player >= PLAYER_NAMES) return "";
        // The precision limits the read to 32 bytes, so a name filling its entry needs no
        // terminator.
        snprintf(name, sizeof name, "%.32s", PlayerNameEntry(&GameConfig, player));
        return name;
    }
    snprintf(name, sizeof name, "%.32s", RiderNameEntry(&GameConfig, car));
    return name;
}
