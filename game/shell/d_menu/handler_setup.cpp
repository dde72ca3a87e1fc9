// Handlers of the workshop: the edited player's set-up (final drive, gears,
// tyres, wings, brakes, steering lock, fuel), its gearbox and set-up track, and
// the swap of the two players' cars.
#include <cstdio>
#include "game/race/model.h"
#include "game/race/race_globals.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/track/track_list.h"

namespace {

// The set-up is fetched again for each message, so a change of editedPlayer by DSetUpPlayerControl
// takes effect at the next message of the slider, drive, gear and tyre handlers. They write
// through the returned pointer.
CarSetup *Edited() {
    return UpdateActiveCarSetup(DHandlers.editedPlayer, 0);
}

// The comparison is made in i32 and only the result is narrowed, so 70000 clamps to high instead
// of wrapping to a small i16. Both bounds must themselves fit in an i16.
i16 Clamp(i32 v, i32 low, i32 high) {
    return (i16)(v < low ? low : v > high ? high : v);
}

// A slider's step from the stored value (the nearest step for a value between
// steps or outside them), and the stored value of a step.
i16 StepOf(i32 kind, const CarSetup *s) {
    // Adding half a step before dividing rounds to the nearest step: 81 for steps of 163, 20 for
    // steps of 40. A stored 16384 gives 16465 / 163 = 101, which the clamp brings to 99.
    switch (kind) {
    case SL_FRONT_WING: return Clamp((s->FrntWing + 81) / 163, 0, 99);
    case SL_REAR_WING: return Clamp((s->RearWing + 81) / 163, 0, 99);
    case SL_BRAKE_BIAS: return Clamp((s->BrkBias + 81) / 163, 0, 99);
    // Rear bias has no field of its own; it is what BrkBias leaves of 16384. A BrkBias of 6520 is
    // step 40 on the front slider and (9864 + 81) / 163 = 61 here.
    case SL_REAR_BIAS: return Clamp((16384 - s->BrkBias + 81) / 163, 0, 99);
    case SL_STEERING_LOCK: return Clamp((s->StMax + 20) / 40, 0, 99);
    default: return Clamp(s->Fuel, 0, 99);
    }
}

// Writes the exact multiple that StepOf maps back to the same step, so a slider doesn't drift when
// it is read again. Steps must be 0 to 99: the largest wing or bias value is then 99 * 163 =
// 16137, well inside an i16.
void Store(i32 kind, CarSetup *s, i16 step) {
    switch (kind) {
    case SL_FRONT_WING: s->FrntWing = (i16)(step * 163); break;
    case SL_REAR_WING: s->RearWing = (i16)(step * 163); break;
    case SL_BRAKE_BIAS: s->BrkBias = (i16)(step * 163); break;
    // Moving this slider also moves the front one, since both use BrkBias. Step 61 stores 16384 -
    // 9943 = 6441, which the front slider reads as step 40.
    case SL_REAR_BIAS: s->BrkBias = (i16)(16384 - step * 163); break;
    case SL_STEERING_LOCK: s->StMax = (i16)(step * 40); break;
    default: s->Fuel = step; break;
    }
}

// Language 0 chooses miles, the same test the track screen makes for its distances.
bool MilesShown() {
    return UserData.Language == 0;
}

} // namespace

// Answers two messages: DM_TEXT writes the value into outText and DM_ACTIVATE changes the set-up.
// Any other message returns 0 and changes nothing. The kind picks both the field and its scale
// through StepOf and Store.
i16 DSliderFamily(DMenuItem *item, i16 param, i16 message, char *outText, i32 kind) {
    CarSetup *s = Edited();
    i16 step = StepOf(kind, s);
    if (message == DM_TEXT) {
        // The knob's offset in pixels is the character's code minus 1.
        int knob = step + 1;
        // Wings show two numbers where the other sliders show one: the step scaled to 0..90 and
        // the step counted from 1. Step 50 gives 50 * 90 / 99 = 45 and 51.
        if (kind == SL_FRONT_WING || kind == SL_REAR_WING)
            DItemText(item, outText, "cdd", knob, step * 90 / 99, step + 1);
        else
            DItemText(item, outText, "cd", knob, (int)step);
        return step;
    }
    if (message != DM_ACTIVATE) return 0;
    // Stepping starts from the rounded step, so a stored value between steps lands on an exact
    // one. A StMax of 1010 reads as step 25, and a move to step 26 stores 1040.
    step = DStepSlider(step, param);
    Store(kind, s, step);
    return step;
}

// The stored index is clamped before it is used, so a set-up with a value outside 0..9 still shows
// a ratio; the field itself is corrected only when the item is activated.
i16 DFinalDriveControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    CarSetup *s = Edited();
    i16 index = Clamp(s->FinalDrive, 0, 9);
    if (message == DM_TEXT) {
        i32 ratio = FinalDriveRatioX1000(index);
        char value[24];
        // The third decimal is cut off, not rounded: 3567 shows as 3.56. The two-digit format
        // keeps the zero in 3.05.
        snprintf(value, sizeof value, "%d.%02d", ratio / 1000, ratio % 1000 / 10);
        DItemText(item, outText, "s", value);
        return index;
    }
    if (message != DM_ACTIVATE) return 0;
    s->FinalDrive = DStepChoice(index, 10, param);
    return s->FinalDrive;
}

// The gear argument counts from 0 and indexes GearAlternate directly. Speed and ratio depend on
// the final drive as well as on the alternate, so changing the final drive alters what the gear
// lines show.
i16 DGearControl(DMenuItem *item, i16 param, i16 message, char *outText, i32 gear) {
    CarSetup *s = Edited();
    i16 alternate = Clamp(s->GearAlternate[gear], 0, 9);
    if (message == DM_TEXT) {
        i32 finalDrive = Clamp(s->FinalDrive, 0, 9);
        // Track speed units: 160,900 an hour is a mile an hour, 100,000 a km/h.
        i64 speed = (i64)CalcGearTopSpeed(gear, finalDrive, alternate) * 3600;
        // A top speed of 5000 becomes 18,000,000 an hour, shown as 180 km/h or 111 mph, the
        // fraction dropped. The product is i64, as an i32 would overflow above about 596,000.
        speed /= MilesShown() ? 160900 : 100000;
        // The ratio is held in hundredths and passed as two numbers: 1234 goes out as 12 and 34.
        i32 ratio = CalcGearRatio(gear, finalDrive, alternate);
        DItemText(item, outText, "dsdd", (int)speed, GameText(MilesShown() ? TEXT_MPH : TEXT_KMH),
                  (int)(ratio / 100), (int)(ratio % 100));
        return alternate;
    }
    if (message != DM_ACTIVATE) return 0;
    s->GearAlternate[gear] = DStepChoice(alternate, 10, param);
    return s->GearAlternate[gear];
}

// The argument is the first wheel of the axle, 0 or 2 in the handler table, and the second wheel
// is the next index. The grade is read from the first wheel alone.
i16 DTyreFamily(DMenuItem *item, i16 param, i16 message, char *outText, i32 firstWheel) {
    CarSetup *s = Edited();
    // Both tyres of an axle take one grade, of the four the model knows.
    i16 grade = Clamp(s->TGrade[firstWheel], 0, 3);
    if (message == DM_TEXT) {
        DItemText(item, outText, "s", ClassText(FT_TYRE_0 + (u32)grade));
        return grade;
    }
    if (message != DM_ACTIVATE) return 0;
    grade = DStepChoice(grade, 4, param);
    // Both wheels are written together, so an axle whose grades differed becomes uniform at the
    // first change.
    s->TGrade[firstWheel] = s->TGrade[firstWheel + 1] = (u8)grade;
    return grade;
}

// Works on GameConfig rather than the car set-up. A nonzero byte counts as manual and is written
// back as 0 or 1. DM_TEXT returns 1 for manual, while DM_ACTIVATE returns -1 when manual has just
// been switched on.
i16 DManualGearBoxControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    u8 &manual = GameConfig.ManualGearBox[DHandlers.editedPlayer & 1];
    if (message == DM_TEXT) {
        DItemText(item, outText, "s", ClassText(manual ? FT_YES : FT_NO));
        return manual != 0;
    }
    if (message != DM_ACTIVATE) return 0;
    manual = manual ? 0 : 1;
    return (i16)-manual;
}

// Switches the player that the other workshop handlers work on. Players are held as 0 and 1 and
// shown as 1 and 2.
i16 DSetUpPlayerControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) {
        DItemText(item, outText, "d", DHandlers.editedPlayer + 1);
        return DHandlers.editedPlayer;
    }
    if (message != DM_ACTIVATE) return 0;
    DHandlers.editedPlayer = DHandlers.editedPlayer ? 0 : 1;
    return DHandlers.editedPlayer;
}

// The text is the driver number of the edited player's car, or 0 when the player has no car in
// 0..23. Activation exchanges the cars of both players, whichever one is edited.
i16 DSwapPlayerCarsControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    // The local players' cars are the player slots MyCar and MyCar2 name.
    i16 &first = GameConfig.PlayerCars[MyCar], &second = GameConfig.PlayerCars[MyCar2];
    auto valid = [](i16 car) { return car >= 0 && car < 24; };
    if (message == DM_TEXT) {
        i16 car = DHandlers.editedPlayer & 1 ? second : first;
        i16 number = valid(car) ? GameConfig.DriverNumbers[car] : 0;
        DItemText(item, outText, "d", (int)number);
        return 0;
    }
    if (message != DM_ACTIVATE) return 0;
    // Model types are held by car, so they are exchanged too and each player keeps the same model.
    // With cars 4 and 7, the first player moves to 7, which now holds what was car 4's type. If
    // either car is outside 0..23 there is no entry to exchange, and only the slots change places.
    if (valid(first) && valid(second)) {
        i16 t = GameConfig.ModelTypes[first];
        GameConfig.ModelTypes[first] = GameConfig.ModelTypes[second];
        GameConfig.ModelTypes[second] = t;
    }
    i16 t = first;
    first = second;
    second = t;
    return 0;
}

// Each player has a separate set-up track. A stored track outside the usable ones shows an empty
// name, though its number is still returned.
i16 DBikeSetUpTrackControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    i16 &track = GameConfig.BikeSetUpTrack[DHandlers.editedPlayer & 1];
    i16 usable = DCountUsableTracks();
    if (message == DM_TEXT) {
        const char *name = track >= 0 && track < usable ? TrackList[track].RealName : "";
        DItemText(item, outText, "s", name);
        return track;
    }
    // With no usable track there is nothing to step among, so the stored choice is left as it was.
    if (message != DM_ACTIVATE || usable == 0) return 0;
    track = DStepChoice(track, usable, param);
    return track;
}
