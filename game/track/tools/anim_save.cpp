// The animation writer: the reader's format, line for line.
#include "game/track/tools/anim_save.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "game/presentation/camera_control.h"
#include "game/presentation/messages.h"
#include "game/shell/safe_save.h"
#include "game/track/track_animations.h"
#include "game/track/track_list.h"

namespace {

// The names the reader knows, in the order their lines are written; their bits
// come from the reader's own table.
constexpr const char *FLAG_NAMES[] = {
    "COLLFRAMES", "TCOLLACTIVE", "FACEXZ",     "SHADOW",     "COLLIDABLE", "LANDONSIDE", "REPEATHIT",
    "LANDANGLES", "SPININAIR",   "ANIMFACET",  "LANDUPRIGHT", "REPLACEALL", "REPLACERAM", "FIXEDXZPOS",
    "HASPOINTS",  "EFFECTBIKE",  "TOPPLEOVER", "DYNAMIC",    "FIXEDYPOS",  "DONTSAVEOUT", "AWAYNOHIT",
    "TURNCOLLON", "WOBBLEZAXIS", "TURNCOLLOFF", "CLOCKWISE", "LINKED",
};

// Couples the safe save with printf-style output, so that each line of the file is one call. The
// save must have been opened before the first Line and is closed by the owner of the Writer.
struct Writer {
    SafeSave save;
    void Line(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        char line[256];
        va_list args;
        va_start(args, format);
        const i32 n = vsnprintf(line, sizeof line, format, args);
        va_end(args);
        // vsnprintf returns the length the text would have had, which can exceed the buffer. A
        // result of 300 is cut to the 255 characters really stored, and a negative one writes
        // nothing.
        SafeSaveWrite(&save, line, n < 0 ? 0 : (u32)(n < (i32)sizeof line ? n : (i32)sizeof line - 1));
    }
};

// A name field of the record (it may fill all 12 bytes) as a string.
const char *Name(const char (&field)[ANIM_NAME_BYTES], char (&out)[ANIM_NAME_BYTES + 1]) {
    // All 12 bytes are copied and the 13th ends the string. The result points into the caller's
    // buffer, so the next call with that buffer replaces it.
    memcpy(out, field, ANIM_NAME_BYTES);
    out[ANIM_NAME_BYTES] = 0;
    return out;
}

// Writes one record: flag names first, then the number lines, then a block for each flag that has
// data. A block appears only if its flag is set, so the flag lines tell a reader which blocks
// follow. Changing the order or a condition here breaks the match with the reader.
void WriteOne(Writer &w, const AnimObject &a) {
    char name[ANIM_NAME_BYTES + 1];
    for (const char *flag : FLAG_NAMES)
        if (a.flags & AnimFlagFromName(flag)) w.Line("%s\n", flag);
    w.Line("%d,%d,%d\n", a.priority, a.currentPoint, a.yAngle);
    if (a.flags & AF_COLLIDABLE)
        w.Line("%d,%d,%d,%d,%d,%d,%d ; mass,radius,height,topple,mph,swing,period\n", a.mass, a.radius, a.height,
               a.topple, a.mph, a.swing, a.period);
    if (a.flags & AF_HASPOINTS) {
        // Counts are clamped to their arrays before they are written, so the total always agrees
        // with the number of lines below it and no entry past the array is read.
        const i32 points = a.pointCount < 0 ? 0 : a.pointCount > ANIM_POINTS ? ANIM_POINTS : a.pointCount;
        w.Line("%d ; total points\n", points);
        for (i32 k = 0; k < points; ++k) w.Line("%d,%d,%d\n", a.points[k].x, a.points[k].y, a.points[k].z);
        const i32 stops = a.stopCount < 0 ? 0 : a.stopCount > ANIM_STOPS ? ANIM_STOPS : a.stopCount;
        w.Line("%d ; total stops\n", stops);
        for (i32 k = 0; k < stops; ++k) w.Line("%d,%d\n", a.stopPoint[k], a.stopTime[k]);
    }
    if (a.flags & AF_REPLACEALL) w.Line("%s\n", Name(a.replaceName, name));
    if (a.flags & AF_REPLACERAM) w.Line("%s ; RAM object we shall replace\n", Name(a.replaceName, name));
    const i32 frames = a.objectFrames < 0 ? 0 : a.objectFrames > ANIM_FRAMES ? ANIM_FRAMES : a.objectFrames;
    w.Line("%d ; total object frames\n", frames);
    for (i32 k = 0; k < frames; ++k) w.Line("%s %d\n", Name(a.frameNames[k], name), a.frameTime[k]);
    if (a.flags & AF_COLLFRAMES) {
        // Collision frames share the frame arrays and sit directly behind the object frames, so
        // they get only the room left there. With 3 object frames and 2 collision frames, entries
        // 3 and 4 are written.
        const i32 extra = a.collisionFrames < 0 ? 0 : a.collisionFrames > ANIM_FRAMES - frames ? ANIM_FRAMES - frames
                                                                                                 : a.collisionFrames;
        w.Line("%d ; collision frames\n", extra);
        for (i32 k = frames; k < frames + extra; ++k) w.Line("%s %d\n", Name(a.frameNames[k], name), a.frameTime[k]);
    }
    if (a.flags & AF_TURNCOLLON) {
        // The count is compared as unsigned, so only the upper bound of 4 id pairs needs a check.
        const u32 n = a.collOnCount > 4 ? 4 : a.collOnCount;
        w.Line("%u ; Track Coll on total\n", n);
        for (u32 k = 0; k < n; ++k) w.Line("%d,%d ;TColl id\n", a.collOnIds[k][0], a.collOnIds[k][1]);
    }
    if (a.flags & AF_TURNCOLLOFF) {
        const u32 n = a.collOffCount > 4 ? 4 : a.collOffCount;
        w.Line("%u ; Track Coll Off total\n", n);
        for (u32 k = 0; k < n; ++k) w.Line("%d,%d ;TColl id\n", a.collOffIds[k][0], a.collOffIds[k][1]);
    }
    if (a.flags & AF_LINKED)
        w.Line("%d,%d,%d,%d,%d,%d,%d,%d ; links\n", a.links[0], a.links[1], a.links[2], a.links[3], a.links[4],
               a.links[5], a.links[6], a.links[7]);
    if (a.flags & AF_LANDANGLES)
        w.Line("%d,%d,%d ; Land angles\n", a.landAngles[0], a.landAngles[1], a.landAngles[2]);
}

}  // namespace

// Opens the save, writes the records and lets the close decide the outcome: a failed close gives
// -1 even though all lines were handed over.
i16 WriteAnimationFile(const char *path) {
    Writer w;
    if (SafeSaveOpen(&w.save, path, "wt") != 0) return -1;
    i32 users = 0;
    const i32 count = NumAnimObjects < 0 ? 0 : NumAnimObjects > MAX_ANIMS ? MAX_ANIMS : NumAnimObjects;
    // The total stands at the top of the file, so the records are counted in a pass of their own.
    // Its test must stay the same as that of the writing loop.
    for (i32 k = 0; k < count; ++k)
        if (!(AnimObjects[k].flags & AF_DONTSAVEOUT)) ++users;
    w.Line("; saved %d user animations\n", users);
    for (i32 k = 0; k < count; ++k)
        if (!(AnimObjects[k].flags & AF_DONTSAVEOUT)) WriteOne(w, AnimObjects[k]);
    return SafeSaveClose(&w.save) == 0 ? (i16)users : -1;
}

i16 SaveAnimationFile() {
    char path[TRACK_PATH_BYTES];
    snprintf(path, sizeof path, "%s%ctest.ani", TrackDirectory(), '\\');
    const i16 result = WriteAnimationFile(path);
    const CameraControl *camera = CameraControls[0];
    // The save is done with or without a camera; only the message needs one.
    if (camera) ShowMessage(camera->FollowedCar, result < 0 ? "ERROR CANNOT SAVE ANIMATION FILE" : "SAVED ANIMATION FILE");
    return result;
}
