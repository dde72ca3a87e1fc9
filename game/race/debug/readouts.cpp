// The readouts' texts: one table of formats and the car words each prints.
#include "game/race/debug/readouts.h"
#include "game/race/ai_decide.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/trig.h"
#include "engine/display2d/font.h"
#include "engine/display2d/window.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "engine/render3d/object_draw.h"
#include "engine/world3d/instance_draw.h"
#include "game/presentation/camera_control.h"
#include "game/race/car_setup.h"
#include "game/race/cars.h"
#include "game/race/race_loop.h"
#include "game/race/race_globals.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/units.h"
#include "game/track/road_data.h"
#include "game/track/text_lines.h"
#include "game/track/tools/debug_text.h"
#include "game/track/tools/scanner.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_animations.h"
#include "game/track/track_records.h"
#include "game/track/weather.h"

namespace {

// The words a readout prints, by what its label names; NONE prints 0.
enum Word : u8 {
    // NONE must stay first, as value 0: a row of the table that lists fewer than 16 words has the
    // rest zeroed, and those must read as NONE. WHEEL_SFC0 to WHEEL_SFC3 and HEIGHT0 to HEIGHT3
    // must each stay consecutive, since Number() gets the wheel's index by subtracting the first
    // of them. Words beginning S_ are answered by Text(), the others by Number().
    NONE, SECTION, SECTION_X, SECTION_D, SECTIONS, WET, CORNER, EDGE_L, EDGE_R, BARRIER_L, BARRIER_R,
    WING_FRONT, WING_REAR, FLAGS_LO, FLAGS_HI, FLAGS2_LO, FLAGS2_HI, S_WRONG_WAY, S_CRASHING, S_HANDBRAKE,
    S_STARTING, S_STARTED, MPH, TARGET_MPH, WHEEL_SFC0, WHEEL_SFC1, WHEEL_SFC2, WHEEL_SFC3, CORNER_COUNT,
    SPIN, RPM, STEER, THROTTLE, BRAKE, SECTION_MPH, FRAME_RATE, POLYGONS, MOST_POLYGONS, OBJECTS, VIEW,
    STOPPED, CRASH_TIMER, CAR, S_STATUS, AHEAD, S_AHEAD_STATUS, BEHIND, S_BEHIND_STATUS, ROAD_GRADIENT,
    BIKE_GRADIENT, HEIGHT0, HEIGHT1, HEIGHT2, HEIGHT3, S_HOLD, HELD_LATERAL, STRAIGHT_COUNT, STOPS_PLANNED,
    STOPS_DONE, NEXT_STOP, PIT_WAIT, PIT_TIME, S_TEXT_A, S_TEXT_B,
};

// One readout's text. The words pair with the format's conversions by position alone, so a
// conversion added to or taken from the format needs the same change in the words.
struct ReadoutRow {
    u16 number;
    // 1 matches a car whose CarType is CAR_USER, 0 a car of another type.
    i8 human;  // -1 either kind of car
    // An s conversion must meet an S_ word and a d or x conversion a number word; a mismatch
    // prints an empty string or 0, because each lookup has a default.
    const char *format;
    Word words[16];
};

// FormatReadout() takes the first row that matches the number and the kind of car, so readout 4
// can have one layout for a computer car and another for a human one. A NONE in the middle of a
// row holds the place of its label (DDc, Focal, HH, Aspect), so that the words after it still meet
// their own conversions.
const ReadoutRow READOUT_ROWS[] = {
    {0, -1, "%s", {S_TEXT_A}},
    {1, -1, "%s", {S_TEXT_B}},
    {2, -1, "Sct%d[x%d,d%d]/%d, Wet=%d CNR%d, Rd%d,%d,%d,%d BikeDamage %d/%d",
     {SECTION, SECTION_X, SECTION_D, SECTIONS, WET, CORNER, EDGE_L, EDGE_R, BARRIER_L, BARRIER_R, WING_FRONT,
      WING_REAR}},
    {3, -1, "SFlags %4x %4x %4x %4x %s %s %s %s %s",
     {FLAGS_LO, FLAGS_HI, FLAGS2_LO, FLAGS2_HI, S_WRONG_WAY, S_CRASHING, S_HANDBRAKE, S_STARTING, S_STARTED}},
    {4, 0, "%3d(%3d)mph, WhlSfc(%d %d %d %d) cnt%d,spn%d",
     {MPH, TARGET_MPH, WHEEL_SFC0, WHEEL_SFC1, WHEEL_SFC2, WHEEL_SFC3, CORNER_COUNT, SPIN}},
    {4, 1, "%3d(%3d)mph, RPM %3d, s%d,t%d,b%d, DDc%d,s%d WhlSfc(%d %d %d %d)",
     {MPH, TARGET_MPH, RPM, STEER, THROTTLE, BRAKE, NONE, NONE, WHEEL_SFC0, WHEEL_SFC1, WHEEL_SFC2, WHEEL_SFC3}},
    {5, -1, "Section Speed %3dmph (use +- to modify)", {SECTION_MPH}},
    {6, -1, "%d poly=%d/%d Obj=%d", {FRAME_RATE, POLYGONS, MOST_POLYGONS, OBJECTS}},
    {7, -1, "%2d,%d Focal%d HH%d Aspect%d SectX%4d D%4d Stopped=%d/%d",
     {VIEW, CAR, NONE, NONE, NONE, SECTION_X, SECTION_D, STOPPED, CRASH_TIMER}},
    {8, -1, "us%2d: \"%s\"", {CAR, S_STATUS}},
    {9, -1, "- %2d: \"%s\"", {AHEAD, S_AHEAD_STATUS}},
    {10, -1, "+ %2d: \"%s\"", {BEHIND, S_BEHIND_STATUS}},
    {11, -1, "Grad Road%3x Bike%3x H[%d,%d,%d,%d]",
     {ROAD_GRADIENT, BIKE_GRADIENT, HEIGHT0, HEIGHT1, HEIGHT2, HEIGHT3}},
    {12, -1, "AI\n\n%s %d\nCornering %d Straight Sections %d\n", {S_HOLD, HELD_LATERAL, CORNER_COUNT, STRAIGHT_COUNT}},
    {14, -1, "Pit Strategy\n%d Stops, Done %d, Next In %d Laps\nwaitinpit %d PitStopTime %d\n",
     {STOPS_PLANNED, STOPS_DONE, NEXT_STOP, PIT_WAIT, PIT_TIME}},
};

// The computer driver's status text of its last decision ("" past the cars).
const char *DriverStatus(u16 car) { return car < MAX_CARS ? AICarStates[car].status : ""; }

// The valid car whose RacePos is step away from this car's: for a car in place 3, step -1 looks
// for place 2. With nobody there, as ahead of the leader, the result is 0xFFFF, which callers must
// not use as an index into CarTable.
u16 CarAtPlace(const CarControl *c, i32 step) {
    const i32 place = c->RacePos + step;
    for (i16 k = 0; k < NumCars; ++k)
        if (CarIsValid(k) && CarTable[k]->RacePos == place) return (u16)k;
    return 0xFFFF;
}

// The value of a number word for the car c, whose number is car. c must not be null; camera may
// be, and VIEW then gives 0.
i32 Number(Word w, const CarControl *c, u16 car, const CameraControl *camera) {
    const i16 s = c->TrackSection;
    // The section indexes the RoadEdges and TrackSections tables, so it is held against both the
    // track's own count and the tables' capacity. Off the track the road words print 0 while
    // SECTION still shows the raw number.
    const bool onTrack = s >= 0 && s < NumSections() && s < (i32)MAX_TRACK_SECTIONS;
    switch (w) {
    case SECTION: return s;
    case SECTION_X: return c->SectionX;
    case SECTION_D: return c->SectionDist;
    case SECTIONS: return NumSections();
    case WET: return RainLevel;
    case CORNER: return c->cornercode;
    case EDGE_L: return onTrack ? RoadEdges[s].LeftEdge : 0;
    case EDGE_R: return onTrack ? RoadEdges[s].RightEdge : 0;
    case BARRIER_L: return onTrack ? RoadEdges[s].LeftBarrier : 0;
    case BARRIER_R: return onTrack ? RoadEdges[s].RightBarrier : 0;
    case WING_FRONT: return c->PartDamage[0][0];
    case WING_REAR: return c->PartDamage[1][0];
    // The flag words are printed as 16-bit halves, to suit the four-digit hex columns of readout
    // 3: flags of 0x00120034 give 34 for the low half and 12 for the high.
    case FLAGS_LO: return (i32)(c->Flags & 0xFFFF);
    case FLAGS_HI: return (i32)(c->Flags >> 16);
    case FLAGS2_LO: return (i32)(c->Flags2 & 0xFFFF);
    case FLAGS2_HI: return (i32)(c->Flags2 >> 16);
    case MPH: return c->SpeedMph;
    case TARGET_MPH: return SpeedToMph(c->TargetSpeed);
    case WHEEL_SFC0: case WHEEL_SFC1: case WHEEL_SFC2: case WHEEL_SFC3: return c->wheelsurface[w - WHEEL_SFC0];
    case CORNER_COUNT: return c->AICornerCount;
    case SPIN: return c->SpinRate;
    case RPM: return c->AIRpm;
    case STEER: return c->steer;
    case THROTTLE: return c->throttle;
    case BRAKE: return c->brake;
    // The section's speed is stored in the car's speed units, as TargetSpeed is, and goes through
    // the same conversion to mph.
    case SECTION_MPH: return onTrack && TrackSections ? SpeedToMph(TrackSections[s].TargetSpeed) : 0;
    case FRAME_RATE: return FramesPerSecond;
    case POLYGONS: return PolygonsDrawn;
    case MOST_POLYGONS: return MostPolygonsDrawn();
    case OBJECTS: return ObjectsDrawn;
    case VIEW: return camera ? camera->View : 0;
    case STOPPED: return c->StoppedCount;
    case CRASH_TIMER: return c->CrashTimer;
    case CAR: return car;
    // The cast turns the 0xFFFF of an empty place into -1, which fits the two-digit column.
    case AHEAD: return (i16)CarAtPlace(c, -1);
    case BEHIND: return (i16)CarAtPlace(c, 1);
    case ROAD_GRADIENT: return c->RoadGradient;
    case BIKE_GRADIENT: return c->BikeGradient;
    case HEIGHT0: case HEIGHT1: case HEIGHT2: case HEIGHT3: return c->wheelheight[w - HEIGHT0];
    case HELD_LATERAL: return c->HeldLateral;
    case STRAIGHT_COUNT: return c->AIStraightCount;
    case STOPS_PLANNED: return c->PitStopsPlanned;
    case STOPS_DONE: return c->PitStopsDone;
    case NEXT_STOP: return c->LapsToNextStop;
    case PIT_WAIT: return c->PitStopWait;
    case PIT_TIME: return c->PitStopTime;
    default: return 0;
    }
}

// The string of a text word. It never returns null, since the result goes straight to a %s; a
// state that doesn't hold gives an empty string, which leaves only the format's own spaces.
const char *Text(Word w, const CarControl *c, u16 car) {
    switch (w) {
    case S_WRONG_WAY: return c->WrongWay ? "WrongWay" : "";
    case S_CRASHING: return c->CrashFlag ? "Crashing" : "";
    case S_HANDBRAKE: return c->digital_brake ? "Handbrake On" : "Handbrake Off";
    case S_STARTING: return RaceStarted ? "" : "RaceStarting";
    case S_STARTED: return RaceStarted ? "RaceStarted" : "";
    case S_STATUS: return DriverStatus(car);
    case S_AHEAD_STATUS: return DriverStatus(CarAtPlace(c, -1));
    case S_BEHIND_STATUS: return DriverStatus(CarAtPlace(c, 1));
    case S_HOLD: return c->HeldLateral ? "ON STRAIGHT HOLD X POS" : "";
    // The debug buffers are passed as arguments of "%s" and not as formats, so a percent sign in
    // them is printed as it stands.
    case S_TEXT_A: return DebugTextA;
    case S_TEXT_B: return DebugTextB;
    default: return "";
    }
}

// The format with each conversion given its word in turn.
void Fill(const ReadoutRow &row, const CarControl *c, u16 car, const CameraControl *camera, char *out, u32 bytes) {
    // n is the length written so far and stays below bytes, which must not be 0; word counts the
    // conversions met.
    u32 n = 0, word = 0;
    out[0] = 0;
    for (const char *p = row.format; *p && n + 1 < bytes;) {
        if (*p != '%') {
            out[n++] = *p++;
            continue;
        }
        // Each conversion is copied out on its own, so that snprintf can run it with a single
        // argument: "%3d(%3d)mph" becomes the conversion "%3d", a plain "(", "%3d" again, then
        // plain text. The copying loop stops at d, x, s or c, and keeps two bytes back for that
        // letter and the terminator.
        char conversion[16];
        u32 k = 0;
        conversion[k++] = *p++;
        while (*p && !strchr("dxsc", *p) && k + 2 < sizeof conversion) conversion[k++] = *p++;
        // A format that ends inside a conversion is finished as a d.
        const char type = *p ? *p++ : 'd';
        conversion[k++] = type;
        conversion[k] = 0;
        // Conversions past the sixteenth get NONE and don't read beyond the row.
        const Word w = word < 16 ? row.words[word] : NONE;
        ++word;
        // The letter alone chooses the lookup, so that the argument's type fits the conversion: a
        // string for s, an i32 for the rest.
        const i32 wrote = type == 's' ? snprintf(out + n, bytes - n, conversion, Text(w, c, car))
                                      : snprintf(out + n, bytes - n, conversion, Number(w, c, car, camera));
        // snprintf returns the length it wanted, not what it stored. With 5 bytes left and 8
        // wanted, n moves on by 4, to the terminator in the last byte, and the loop then ends.
        if (wrote > 0) n += (u32)wrote < bytes - n ? (u32)wrote : bytes - n - 1;
    }
    // Plain characters are stored without a terminator, so the text is closed here.
    out[n] = 0;
}

}  // namespace

void FormatReadout(u16 number, const CameraControl *camera, char *out, u32 bytes) {
    if (!out || bytes == 0) return;
    // Emptied first, so that a missing camera, an invalid car or a number without a row leaves an
    // empty string to draw.
    out[0] = 0;
    // Memory use depends on no car, so it is answered before the camera and the followed car are
    // tested.
    if (number == MEMORY_READOUT) {
        FormatMemoryUsage(true, out, bytes);
        return;
    }
    if (!camera || !CarIsValid((i16)camera->FollowedCar)) return;
    const u16 car = camera->FollowedCar;
    const CarControl *c = CarTable[car];
    const bool human = c->CarType == CAR_USER;
    for (const ReadoutRow &row : READOUT_ROWS)
        if (row.number == number && (row.human < 0 || (row.human == 1) == human)) {
            Fill(row, c, car, camera, out, bytes);
            return;
        }
}

// The line for an overlay mode, which DrawDebugOverlay() passes from DebugAllCars. A mode without
// a text of its own shows its number, such as "Mode 6".
void FormatOverlayLine(i16 mode, char *out, u32 bytes) {
    switch (mode) {
    case 1: snprintf(out, bytes, "%d", FramesPerSecond); return;
    case 2: snprintf(out, bytes, "Adjust model offsets"); return;
    case 3: snprintf(out, bytes, "Adjust camera position using number pad"); return;
    case 4: snprintf(out, bytes, "Adjust camera look at position using number pad"); return;
    case 5: snprintf(out, bytes, "Pan around bike using mouse"); return;
    case 7: snprintf(out, bytes, "Adjust collision mask for this section"); return;
    case 8: snprintf(out, bytes, "Add viewed sections mode"); return;
    case 10: {
        // Starts empty, so that a track without animations prints a pair of empty quotes.
        char info[128] = "";
        if (NumAnimObjects > 0) FormatAnimationInfo(EditedAnimation, info, sizeof info);
        snprintf(out, bytes, "Adj anim +- \"%s\"", info);
        return;
    }
    default: snprintf(out, bytes, "Mode %d", mode); return;
    }
}

// Chooses between ENABLED and DISABLED beside the mode's line. It tests the state the mode depends
// on: the readout display for 1, no editor running for 7 and 8, the animation editor for 10. Other
// modes report false.
bool OverlayModeEnabled(i16 mode) {
    switch (mode) {
    case 1: return DebugDisplay != 0;
    case 7:
    case 8: return EditorMode == EDITOR_OFF;
    case 10: return EditorMode == EDITOR_ANIMATION;
    default: return false;
    }
}

void FormatCharacterSet(u16 first, u16 last, char *out, u32 bytes) {
    u32 n = 0;
    out[0] = 0;
    // k counts entries from 1, so every eighth one ends its line in place of a comma. The code is
    // held in 32 bits, so a last of 0xFFFF still ends the loop, where a 16-bit counter would wrap
    // to 0.
    for (u32 code = first, k = 1; code <= last && n + 1 < bytes; ++code, ++k) {
        const i32 wrote = snprintf(out + n, bytes - n, k % 8 == 0 ? "%d \"%c\"\n" : "%d \"%c\",", (i32)code, (char)code);
        if (wrote <= 0) break;
        n += (u32)wrote < bytes - n ? (u32)wrote : bytes - n - 1;
    }
}

// Codes up to 255 take at most 8 characters each, so a full set needs no more than 2048 of the
// 4096 bytes. Without a font the drawing is left out, but the window dump and the wait for Escape
// still follow.
void ShowCharacterSet(u16 window, u16 font, u16 first, u16 last) {
    static char text[4096];
    FormatCharacterSet(first, last, text, sizeof text);
    if (font != 0xFFFF) DrawTextLines(text, 0, 0, font, 255);
    if (WindowPointer(window)) DumpWindow(window);
    WaitForKey(SC_ESCAPE);
}

// Usage of the world's pools. A pool whose table is null counts as 0 used; for the others the used
// count is the maximum less the free entries. Coordinates and facets are instead summed over the
// shapes not marked free.
void FormatMemoryUsage(bool overlay, char *out, u32 bytes) {
    i64 coords = 0, facets = 0;
    for (i32 k = 0; RomObjects && k < MaxObjects; ++k)
        if (!(RomObjects[k].Flags & SHF_FREE)) {
            coords += RomObjects[k].PointCount;
            facets += RomObjects[k].FacetCount;
        }
    const i32 textures = Textures ? MaxTextures - CountFreeTextures() : 0;
    const i32 shapes = RomObjects ? MaxObjects - CountFreeRomObjects() : 0;
    const u32 instances = RamObjects ? (u32)(MaxRObjects - CountFreeRamObjects()) : 0;
    const i32 lights = Lights ? MaxLights - CountFreeLights() : 0;
    i32 n = snprintf(out, bytes,
                     "\nCurrent RAM usage :\n%d out of %d ROM Coords.\n%d out of %d Facets.\n%d out of %d "
                     "Textures.\n%d out of %d ROM Objects.\n%u out of %u RAM Objects.\n%d out of %d "
                     "Lights.\nCurrent RAM used : %d",
                     (i32)coords, MaxRomCoords, (i32)facets, MaxFacets, textures, MaxTextures, shapes, MaxObjects,
                     instances, (u32)MaxRObjects, lights, MaxLights, (i32)QMallocUsage());
    // The extra line is added only when the first part fitted whole, as n would otherwise point
    // past the end of the buffer. The difference of the two pointers is a count of pool entries,
    // not of bytes.
    if (overlay && n > 0 && (u32)n < bytes)
        snprintf(out + n, bytes - (u32)n, "\nMaxTCoords %d out of %d", TCoordPool ? (i32)(TCoordNext - TCoordPool) : 0,
                 MaxTCoords);
}

void ShowMemoryUsage() {
    char text[512];
    FormatMemoryUsage(false, text, sizeof text);
    Printf("%s", text);
}

// The 31 labels and the arguments pair by position only, so a field must be added or moved in both
// lists alike.
void FormatCarState(const CarSetup *s, char *out, u32 bytes) {
    snprintf(out, bytes,
             "xp %d\nyp %d\nzp %d\nyag %d\nFrntWing %d\nRearWing %d\nTGrade[0] %d\nTGrade[1] %d\nTGrade[2] "
             "%d\nTGrade[3] %d\nTPres[0] %d\nTPres[1] %d\nTPres[2] %d\nTPres[3] %d\nStMax %d\nStSkew "
             "%d\nrpm_chg_up %d\nrpm_chg_dn %d\nGears[0] %d\nGears[1] %d\nGears[2] %d\nGears[3] %d\nGears[4] "
             "%d\nGears[5] %d\nFuel %d\nBrkBias %d\nSusStf[0] %d\nSusStf[1] %d\nSusStf[2] %d\nSusStf[3] "
             "%d\nAutoGear %d",
             s->xp, s->yp, s->zp, s->yag, s->FrntWing, s->RearWing, s->TGrade[0], s->TGrade[1], s->TGrade[2],
             s->TGrade[3], s->TPres[0], s->TPres[1], s->TPres[2], s->TPres[3], s->StMax, s->StSkew, s->rpm_chg_up,
             s->rpm_chg_dn, s->Gears[0], s->Gears[1], s->Gears[2], s->Gears[3], s->Gears[4], s->Gears[5], s->Fuel,
             s->BrkBias, s->SusStf[0], s->SusStf[1], s->SusStf[2], s->SusStf[3], s->AutoGear);
}

void ShowCarState(u16 font, const CarSetup *setup) {
    if (!setup || font == 0xFFFF) return;
    char text[1024];
    FormatCarState(setup, text, sizeof text);
    DrawTextLines(text, 0, 0, font, 255);
}

void FormatCarLine(u16 car, char *out, u32 bytes) {
    out[0] = 0;
    if (!CarIsValid((i16)car)) return;
    const CarControl *c = CarTable[car];
    snprintf(out, bytes, "POS %d/%d LAP %d Tyre%d TS%d AR%d OLF%d", c->RacePos, NumCars, c->Lap, c->CurrTyres,
             c->TrackSection, c->AutoRate, c->OverLapFlag);
}

// Car 7 in place 2 at distance 120 gives "P2 Id  7 D 120"; the padding keeps the columns still as
// the numbers change. An invalid car gives an empty string.
void FormatCarBoxLabel(u16 car, char *out, u32 bytes) {
    out[0] = 0;
    if (!CarIsValid((i16)car)) return;
    const CarControl *c = CarTable[car];
    snprintf(out, bytes, "P%d Id%3d D%4d", c->RacePos, car, c->SectionDist);
}

void FormatAllocatorLine(i32 index, i32 bytesUsed, char *out, u32 bytes) {
    snprintf(out, bytes, "Index %d uses %d bytes.\n", index, bytesUsed);
}

// Moves DrawDistance by at most one step a call, so the view changes gradually: out above 12
// frames a second, in below, and unchanged at exactly 12. FLOOR is a frame rate and NEAREST a
// distance, equal only in number; going from 12 to 64 takes 52 calls.
void AutomaticDrawDistance(i32 frameRate) {
    constexpr i32 FLOOR = 12, NEAREST = 12, FARTHEST = 64;
    if (frameRate > FLOOR && DrawDistance < FARTHEST) ++DrawDistance;
    if (frameRate < FLOOR && DrawDistance > NEAREST) --DrawDistance;
}

i32 UsedObjectHandles() {
    i32 used = 0;
    for (const RamObject *h : RamObjectHandles)
        if (h) ++used;
    return used;
}

// a as a percentage of b, divided by the mph of b - c. With a 50, b 200 and a difference worth 5
// mph: 50 * 100 / 200 is 25, and 25 / 5 is 5. The early returns and the least mph of 1 keep both
// divisors above zero, also when c exceeds b. The product is taken in 64 bits and the result
// clamped to the i32 range.
i32 DebugRatio(i32 a, i32 b, i32 c) {
    if (c < 1) return 0;
    if (b < 1) return 0x7FFFFFFF;
    const i32 mph = SpeedToMph((i32)((i64)b - c));
    const i64 r = (i64)a * 100 / b / (mph < 1 ? 1 : mph);
    return (i32)(r > 0x7FFFFFFF ? 0x7FFFFFFF : r < -0x7FFFFFFF ? -0x7FFFFFFF : r);
}

// A logical not, not a bitwise one: 5 gives 0 and 0 gives 1.
u8 ByteNot(u8 value) { return value ? 0 : 1; }

// Writes the text up to its first percent sign, then the number. The rest is dropped: "Lap %d of"
// with 3 gives "Lap 3". The text is never used as a format itself, so whatever follows the sign
// has no effect; without a sign the text is copied and the number ignored, and a null text gives
// an empty string.
void NumberIntoText(const char *text, i32 number, char *out, u32 bytes) {
    if (!out || bytes == 0) return;
    const char *mark = text ? strchr(text, '%') : nullptr;
    const u32 head = text ? (u32)(mark ? mark - text : (i64)strlen(text)) : 0;
    if (!mark) {
        snprintf(out, bytes, "%.*s", (int)head, text ? text : "");
        return;
    }
    snprintf(out, bytes, "%.*s%d", (int)head, text, number);
}

void ScreenCheckerboard(i32 width, i32 height, u32 colour) {
    // Odd rows start one point to the right, which makes the pattern: at width 4, row 0 plots 0
    // and 2, row 1 plots 1 and 3.
    for (i32 y = 0; y < height; ++y)
        for (i32 x = y & 1; x < width; x += 2) PlotScannerPoint(x, y, colour);
}

void DrawCarBoxOutline(i32 x, i32 y, i32 size, u32 colour) {
    constexpr i32 PER_SIDE = 16;
    // The edge breathes in and out by up to 7 pixels as the clock runs.
    const i32 phase = (i32)(RaceClock & 15);
    // The phase folds into a triangle wave: a size of 10 grows to 17 at phases 7 and 8, then
    // shrinks back to 10 at 15, so the wrap to 0 makes no jump.
    const i32 r = size + (phase < 8 ? phase : 15 - phase);
    for (i32 k = 0; k < 4 * PER_SIDE; ++k) {
        // Runs from -r to just short of r; with r 16 it gives -16, -14 and so on up to 14. The
        // corner left out is the first point of the next side, so going round clockwise plots each
        // corner once.
        const i32 along = -r + 2 * r * (k % PER_SIDE) / PER_SIDE;
        i32 px = 0, py = 0;
        switch (k / PER_SIDE) {
        case 0: px = along, py = -r; break;  // top, left to right
        case 1: px = r, py = along; break;   // right, downwards
        case 2: px = -along, py = r; break;  // bottom, right to left
        default: px = -r, py = -along; break;
        }
        PlotScannerPoint(x + px, y + py, colour);
    }
}
