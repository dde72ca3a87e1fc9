// The animation editor: each change is asked first, then reported.
#include "game/track/tools/animation_editor.h"
#include <cstdio>
#include "game/presentation/camera_control.h"
#include "game/presentation/messages.h"
#include "game/presentation/prompts.h"
#include "game/race/cars.h"
#include "game/track/ground.h"
#include "game/track/section_lookup.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_animations.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

namespace {

// Edits the animated objects from the keyboard while the race runs. Each frame first settles which
// animation is edited, then applies the pressed keys to its current route point. After a change to
// the points, PointMoved must run to bring the sections and the object's position back in line.
// Larger changes ask first; the heading and lift keys act at once.
enum : u8 {
    SC_R = 19, SC_T = 20, SC_F = 33, SC_G = 34, SC_L = 38, SC_C = 46, SC_PAD_MINUS = 74, SC_PAD_PLUS = 78,
    SC_UP = 200, SC_DOWN = 208, SC_INSERT = 210, SC_DELETE = 211,
};

void Tell(u16 car, const char *format, i32 value = 0) {
    char text[80];
    snprintf(text, sizeof text, format, value);
    ShowMessage(car, text);
}

// The route point the editor moves: the one last passed.
AnimPoint &EditedPoint(AnimObject &a) {
    // A current point outside the route or the array falls back to point 0, so the reference stays
    // within points.
    const i16 k = a.currentPoint >= 0 && a.currentPoint < a.pointCount && a.currentPoint < ANIM_POINTS ? a.currentPoint : 0;
    return a.points[k];
}

// Finds the section of every route point again and puts the object itself on the edited point.
// Call it after pointCount is raised, or a new point gets no section.
void PointMoved(AnimObject &a) {
    for (i32 k = 0; k < a.pointCount && k < ANIM_POINTS; ++k) {
        const i32 s = NearestSectionXYZ(a.points[k].x, a.points[k].y, a.points[k].z);
        // The field is unsigned, so a failed search is stored as section 0 rather than as 65535.
        a.pointSection[k] = (u16)(s < 0 ? 0 : s);
    }
    const AnimPoint &p = EditedPoint(a);
    a.x = p.x;
    a.y = p.y;
    a.z = p.z;
}

// The ground under the point: its height, or GROUND_NONE.
i32 GroundUnder(const AnimPoint &p) {
    const i32 at[3] = {p.x, p.y, p.z};
    i16 section = (i16)NearestSectionXYZ(p.x, p.y, p.z);
    if (section < 0) return GROUND_NONE;
    const i32 y = FindGroundUnder(0, at, &section, p.y, 0, nullptr, 4, nullptr);
    // Anything at or above GROUND_NONE becomes exactly that value, so callers can test for it with
    // a plain comparison.
    return y >= GROUND_NONE ? GROUND_NONE : y;
}

void Step() {
    const i32 step = (ToolKeyPressed(SC_PAD_PLUS) ? 1 : 0) - (ToolKeyPressed(SC_PAD_MINUS) ? 1 : 0);
    if (NumAnimObjects <= 0) {
        EditedAnimation = 0;
        return;
    }
    // The second modulo keeps the index from going negative: stepping back from 0 of 5 gives -1,
    // then 4. It also pulls the index into range if the table has become shorter.
    EditedAnimation = (i16)(((EditedAnimation + step) % NumAnimObjects + NumAnimObjects) % NumAnimObjects);
}

}  // namespace

void AnimationEditMode(CameraControl *camera) {
    if (!camera || !CarIsValid((i16)camera->FollowedCar)) return;
    Step();
    if (NumAnimObjects <= 0) return;
    const u16 car = camera->FollowedCar;
    CarControl *c = CarTable[car];
    AnimObject &a = AnimObjects[EditedAnimation];
    AnimPoint &p = EditedPoint(a);
    // This key moves the car to the animation; the next one does the reverse.
    if (ToolKeyPressed(SC_T) && AskYesNo("MOVE CAR TO ANIMATION POSITION ?")) {
        c->xp = p.x;
        c->yp = p.y;
        c->zp = p.z;
    }
    if (ToolKeyPressed(SC_G) && AskYesNo("MOVE ANIMATION TO CARS POSITION ?")) {
        // Only the edited point moves, the rest of the route stays where it is.
        p.x = c->xp;
        p.y = c->yp;
        p.z = c->zp;
        PointMoved(a);
    }
    if (ToolKeyPressed(SC_F) && AskYesNo("MOVE ANIMATION TO FLOOR ?")) {
        const i32 ground = GroundUnder(p);
        if (ground == GROUND_NONE) {
            ShowMessage(car, "COULD NOT LOCATE GROUND");
        } else {
            // The difference is taken before p.y is overwritten, since the message reports it.
            const i32 dy = ground - p.y;
            p.y = ground;
            PointMoved(a);
            Tell(car, "MOVED ANIMATION TO GROUND (DY %dCM)", dy);
        }
    }
    if (ToolKeyPressed(SC_C) && AskYesNo("CLONE ANIMATION ?")) {
        const u16 clone = CloneAnimation(&a);
        if (clone == 0xFFFF) ShowMessage(car, "ERROR TRYING TO CLONE");
        else Tell(car, "CLONED ANIMATION %d", clone);
        return;  // the table may have moved on; the next frame edits again
    }
    if (ToolKeyPressed(SC_L) && AskYesNo("MAKE ANIM LEVEL")) {
        // Every route point takes the height of the edited one.
        for (i32 k = 0; k < a.pointCount && k < ANIM_POINTS; ++k) a.points[k].y = p.y;
        PointMoved(a);
    }
    if (ToolKeyPressed(SC_R)) {
        const i32 s = NearestSectionXYZ(p.x, p.y, p.z);
        if (s >= 0 && TrackSections) {
            // Both angles are set, so the stored heading and the present one agree.
            a.yAngle = a.yAngleNow = (i16)TrackSections[s].Heading;
            Tell(car, "MOVED TO SOC POS ANGLE %d", a.yAngle);
        }
    }
    if (ToolKeyPressed(SC_INSERT) && a.pointCount < ANIM_POINTS && AskYesNo("ADD ANOTHER POINT HERE ?")) {
        a.points[a.pointCount] = {c->xp, c->yp, c->zp, 0};
        if (a.stopCount < ANIM_STOPS) {
            // The count before the increment is the new point's index: with 3 points the new one
            // is number 3, and the stop refers to it. If the stops are full, the point is still
            // added, without one.
            a.stopPoint[a.stopCount] = a.pointCount;
            a.stopTime[a.stopCount] = 100;
            ++a.stopCount;
        }
        ++a.pointCount;
        a.flags |= AF_HASPOINTS;
        PointMoved(a);
    }
    if (ToolKeyPressed(SC_DELETE) && AskYesNo("DELETE ANIMATION ?")) {
        // Left in the table (its instances stay owned) but stopped and never saved.
        a.flags = (a.flags & ~AF_ACTIVE) | AF_DONTSAVEOUT;
        ShowMessage(car, "DELETED!!!");
    }
    const i32 lift = (ToolKeyPressed(SC_UP) ? 1 : 0) - (ToolKeyPressed(SC_DOWN) ? 1 : 0);
    if (lift) {
        p.y += lift;
        PointMoved(a);
        const i32 ground = GroundUnder(p);
        // The height is measured after the move; 0 is shown when no ground was found.
        Tell(car, "MOVED ANIMATION TO %dCM FROM GROUND", ground == GROUND_NONE ? 0 : p.y - ground);
    }
}
