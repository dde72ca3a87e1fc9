// The ".ani" reader: one animation after another, each a run of flag names
// and then the lines its flags ask for. A faulty animation ends the file's
// reading and keeps the complete ones before it. Names that would not fit
// their 12-byte fields, stop points outside the route and a full table are
// refused rather than written past.
#include <cctype>
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "game/shell/structure_file.h"
#include "game/track/track_animations.h"

namespace {

// Parses a text file into the AnimObjects table. ReadAnimationFile fetches the first line of a
// record, then ReadOne pulls the remaining lines through the same Reader into a scratch record,
// which is copied to the table once it is complete. The Reader's line buffer is the state they
// share: each step judges the line most recently read. The optional blocks in ReadOne stand in the
// order the file must have, so moving one changes the file format.
constexpr i16 LINE_BYTES = 256;

// The longest names, such as TURNCOLLOFF, have 11 letters and with the terminator fill the 12
// bytes exactly. A longer name needs a wider field.
struct FlagName {
    char name[12];
    u32 bit;
};
constexpr FlagName FLAG_NAMES[] = {
    {"COLLFRAMES", AF_COLLFRAMES},   {"TCOLLACTIVE", AF_TCOLLACTIVE}, {"FACEXZ", AF_FACEXZ},
    {"SHADOW", AF_SHADOW},           {"COLLIDABLE", AF_COLLIDABLE},   {"LANDONSIDE", AF_LANDONSIDE},
    {"REPEATHIT", AF_REPEATHIT},     {"LANDANGLES", AF_LANDANGLES},   {"SPININAIR", AF_SPININAIR},
    {"ANIMFACET", AF_ANIMFACET},     {"LANDUPRIGHT", AF_LANDUPRIGHT}, {"REPLACEALL", AF_REPLACEALL},
    {"REPLACERAM", AF_REPLACERAM},   {"FIXEDXZPOS", AF_FIXEDXZPOS},   {"HASPOINTS", AF_HASPOINTS},
    {"EFFECTBIKE", AF_EFFECTBIKE},   {"TOPPLEOVER", AF_TOPPLEOVER},   {"DYNAMIC", AF_DYNAMIC},
    {"FIXEDYPOS", AF_FIXEDYPOS},     {"DONTSAVEOUT", AF_DONTSAVEOUT}, {"AWAYNOHIT", AF_AWAYNOHIT},
    {"TURNCOLLON", AF_TURNCOLLON},   {"WOBBLEZAXIS", AF_WOBBLEZAXIS}, {"TURNCOLLOFF", AF_TURNCOLLOFF},
    {"CLOCKWISE", AF_CLOCKWISE},     {"LINKED", AF_LINKED},
};

// The loop stops at the end of the shorter string, and the last comparison is true only when both
// ended together. "LINK" against "LINKED" stops at the terminator and 'E' and is refused. The
// casts keep negative chars out of toupper, which is undefined for them.
bool SameNoCase(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b)
        if (toupper((unsigned char)*a) != toupper((unsigned char)*b)) return false;
    return *a == *b;
}

// A word of the line into out when it fits the 12-byte name fields.
bool ReadName(const char *line, char *out) {
    // One byte larger than the 255 characters sscanf may store. The length is tested here, before
    // the copy, so a refused name leaves out untouched; a name of exactly ANIM_NAME_BYTES is
    // refused too, since its terminator would not fit.
    char word[LINE_BYTES];
    if (sscanf(line, "%255s", word) != 1 || strlen(word) >= ANIM_NAME_BYTES) return false;
    strcpy(out, word);
    return true;
}

struct Reader {
    u16 file;
    char line[LINE_BYTES];
    // Overwrites the previous line, so whatever is needed from it must be parsed first.
    bool Next() { return ReadConfigLine(file, line, FRL_CONFIG, LINE_BYTES) == 0; }
};

// The caller reuses one record, so the clearing must come first: flags are gathered with |= and
// would otherwise carry over from the animation before. The non-zero values stand when the file
// leaves them out.
void Defaults(AnimObject &a) {
    memset(&a, 0, sizeof a);
    a.topple = 30;
    a.mph = 50;
    a.swing = 20;
    a.period = 200;
    a.shadowHandle = -1;
    a.routeHandle = 0xFFFF;
    a.section = -1;
}

// One animation into a; its first line already read. 0, or -1 after the
// report of its fault.
i16 ReadOne(Reader &r, AnimObject &a, i16 count, const char *path) {
    Defaults(a);
    // Flag lines.
    for (;;) {
        // Starts empty because sscanf stores nothing for a blank line; the empty word then ends
        // the flag list.
        char word[LINE_BYTES] = "";
        sscanf(r.line, "%255s", word);
        // A digit or a minus sign marks the priority line. It stays in r.line for the parse after
        // the loop, so nothing is read here.
        if (!word[0] || isdigit((unsigned char)word[0]) || word[0] == '-') break;
        const u32 bit = AnimFlagFromName(word);
        // An unknown word also closes the flag list: the line after it is taken as the priority
        // line, and another flag word there fails the number parse and ends the record.
        if (!bit) {
            Error(ERR_MINOR, EC_FILES, "Unknown anim flag \"%s\"\n", word);
            if (!r.Next()) {
                Error(ERR_MINOR, EC_FILES, "Error, after reading flag strings %d\n", count);
                return -1;
            }
            break;
        }
        a.flags |= bit;
        if (!r.Next()) {
            Error(ERR_MINOR, EC_FILES, "Error, after reading flag strings %d\n", count);
            return -1;
        }
    }
    i32 v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Only the priority is required. "5" gives n = 1 with start point and angle 0, while "5,2,90"
    // fills all three. An empty line makes sscanf return -1, which the report shows as 0.
    i32 n = sscanf(r.line, "%d,%d,%d", &v[0], &v[1], &v[2]);
    if (n < 1) {
        Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Priority,etc. %d\n", count, n < 0 ? 0 : n);
        return -1;
    }
    a.priority = (i16)v[0];
    const i32 startPoint = n >= 2 ? v[1] : 0;
    a.yAngle = (i16)(n >= 3 ? v[2] : 0);
    if (a.flags & AF_COLLIDABLE) {
        // The last four entries begin with the defaults, so a line "10,20,30" sets mass, radius
        // and height and leaves 30, 50, 20 and 200 in the others.
        i32 m[7] = {0, 0, 0, a.topple, a.mph, a.swing, a.period};
        if (!r.Next() || sscanf(r.line, "%d,%d,%d,%d,%d,%d,%d", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6]) < 3) {
            Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Mass etc.\n", count);
            return -1;
        }
        a.mass = (i16)m[0], a.radius = (i16)m[1], a.height = (i16)m[2], a.topple = (i16)m[3];
        a.mph = (i16)m[4], a.swing = (i16)m[5], a.period = (i16)m[6];
    }
    if (a.flags & AF_HASPOINTS) {
        i32 total = 0;
        // The total is checked before the loop, which keeps k below ANIM_POINTS in the writes that
        // follow.
        if (!r.Next() || sscanf(r.line, "%d", &total) != 1 || total < 1 || total > ANIM_POINTS) {
            Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Total points\n", count);
            return -1;
        }
        a.pointCount = (i16)total;
        for (i32 k = 0; k < total; ++k) {
            if (!r.Next() || sscanf(r.line, "%d,%d,%d", &v[0], &v[1], &v[2]) != 3) {
                Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Point %d\n", count, k);
                return -1;
            }
            a.points[k] = {v[0], v[1], v[2], 0};
        }
        if (!r.Next() || sscanf(r.line, "%d", &total) != 1 || total < 1 || total > ANIM_STOPS) {
            Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Total stops %d\n", count, total);
            return -1;
        }
        a.stopCount = (i16)total;
        for (i32 k = 0; k < total; ++k) {
            // Set again for each stop, because v[1] still holds the time of the stop before or a
            // coordinate of the last point. A stop line with one number thus gets 100.
            v[1] = 100;
            if (!r.Next() || sscanf(r.line, "%d,%d", &v[0], &v[1]) < 1 || v[0] < 0 || v[0] >= a.pointCount) {
                Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Stop %d\n", count, k);
                return -1;
            }
            a.stopPoint[k] = (i16)v[0];
            a.stopTime[k] = (i16)v[1];
        }
    } else {
        // Without a points block there is one point, left at zero by Defaults, and one stop on it,
        // so the counts are at least 1 either way.
        a.pointCount = 1;
        a.stopCount = 1;
        a.stopPoint[0] = 0;
        a.stopTime[0] = 10000;
    }
    // Waits until pointCount is known. An unusable start point is replaced rather than refused:
    // with 4 points, 3 is kept and 4 or -1 becomes 0.
    a.currentPoint = (i16)(startPoint >= 0 && startPoint < a.pointCount ? startPoint : 0);
    if (a.flags & AF_REPLACEALL) {
        if (!r.Next() || !ReadName(r.line, a.replaceName)) {
            Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Rom object type to replace.\n", count);
            return -1;
        }
    }
    if (a.flags & AF_REPLACERAM) {
        // Shares replaceName with the block above; when both flags are set, two lines are read and
        // the second name stays.
        if (!r.Next() || !ReadName(r.line, a.replaceName)) {
            Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Ram object name to replace.\n", count);
            return -1;
        }
        // Receives the scratch record before its frames are read and its index is set, so it can
        // count on just the fields filled above.
        if (InitAnimsRamObject(&a) != 0) {
            Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, InitAnimsRamObject \"%s\".\n", count,
                  a.replaceName);
            return -1;
        }
    }
    i32 frames = 0;
    if (!r.Next() || sscanf(r.line, "%d", &frames) != 1 || frames < 1 || frames > ANIM_FRAMES) {
        Error(ERR_MINOR, EC_FILES, "Syntax error in animation file\n%s\nAnim %d, Object frames %d, %s %s\n", path,
              count, frames, "total", r.line);
        return -1;
    }
    a.objectFrames = (i16)frames;
    for (i32 k = 0; k < frames; ++k) {
        i32 time = 100;
        char name[LINE_BYTES] = "";
        // The length test must precede the strcpy below. The time may be missing and is then 100.
        if (!r.Next() || sscanf(r.line, "%255s %d", name, &time) < 1 || strlen(name) >= ANIM_NAME_BYTES) {
            Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Object frame %d\n", count, k);
            return -1;
        }
        strcpy(a.frameNames[k], name);
        a.frameTime[k] = (i16)time;
    }
    if (a.flags & AF_COLLFRAMES) {
        i32 total = 0;
        // Collision frames follow the object frames in the same arrays, so the sum is what has to
        // fit. With 3 object frames, 2 collision frames take places 3 and 4. Unlike object frames,
        // each must give its time.
        if (!r.Next() || sscanf(r.line, "%d", &total) != 1 || total < 0 || frames + total > ANIM_FRAMES) {
            Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Collision frames %d\n", count, total);
            return -1;
        }
        a.collisionFrames = (i16)total;
        for (i32 k = 0; k < total; ++k) {
            i32 time = 0;
            char name[LINE_BYTES] = "";
            if (!r.Next() || sscanf(r.line, "%255s %d", name, &time) != 2 || strlen(name) >= ANIM_NAME_BYTES) {
                Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Collision frame %d\n", count, k);
                return -1;
            }
            strcpy(a.frameNames[frames + k], name);
            a.frameTime[frames + k] = (i16)time;
        }
    }
    // With both flags set, the "on" list comes first in the file. A total of 0 is accepted and
    // reads no pairs.
    for (u32 side = 0; side < 2; ++side) {
        const u32 bit = side ? AF_TURNCOLLOFF : AF_TURNCOLLON;
        if (!(a.flags & bit)) continue;
        const char *totalText = side ? "Syntax error in animation file %d, Track Collision off total %d\n"
                                     : "Syntax error in animation file %d, Track Collision on total %d\n";
        const char *idText = side ? "Syntax error in animation file %d, Track Coll off ids total %d\n"
                                  : "Syntax error in animation file %d, Track Coll on ids total %d\n";
        i32 total = 0;
        if (!r.Next() || sscanf(r.line, "%d", &total) != 1 || total < 0 || total > 4) {
            Error(ERR_MINOR, EC_FILES, totalText, count, total);
            return -1;
        }
        i16(*ids)[2] = side ? a.collOffIds : a.collOnIds;
        for (i32 k = 0; k < total; ++k) {
            if (!r.Next() || sscanf(r.line, "%d,%d", &v[0], &v[1]) != 2) {
                Error(ERR_MINOR, EC_FILES, idText, count, k);
                return -1;
            }
            ids[k][0] = (i16)v[0];
            ids[k][1] = (i16)v[1];
        }
        (side ? a.collOffCount : a.collOnCount) = (u8)total;
    }
    if (a.flags & AF_LINKED) {
        // The array still holds numbers of earlier lines, and sscanf leaves the ones it does not
        // reach. Cleared, a line "3,4" gives links 3, 4 and six zeros.
        for (i32 &x : v) x = 0;
        n = r.Next() ? sscanf(r.line, "%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7])
                     : 0;
        if (n < 1) {
            Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Links total %d\n", count, n < 0 ? 0 : n);
            return -1;
        }
        for (i32 k = 0; k < 8; ++k) a.links[k] = (i16)v[k];
    }
    if (a.flags & AF_LANDANGLES) {
        n = r.Next() ? sscanf(r.line, "%d,%d,%d", &v[0], &v[1], &v[2]) : 0;
        if (n != 3) {
            Error(ERR_MINOR, EC_FILES, "Syntax error in animation file %d, Land angles %d\n", count, n < 0 ? 0 : n);
            return -1;
        }
        for (i32 k = 0; k < 3; ++k) a.landAngles[k] = (i16)v[k];
    }
    return 0;
}

} // namespace

// Zero doubles as "not found", so no entry of the table may have 0 as its bit.
u32 AnimFlagFromName(const char *word) {
    if (!word) return 0;
    for (const FlagName &f : FLAG_NAMES)
        if (SameNoCase(word, f.name)) return f.bit;
    return 0;
}

// The count passed in is the number of entries already filled; new ones go after them and the new
// total is returned. A file that is missing or cannot be opened returns the count unchanged.
i16 ReadAnimationFile(const char *path, i16 count) {
    if (!FileExists(path)) return count;
    Reader r;
    r.file = FileOpen(path, "rt");
    if (r.file == 0xFFFF) return count;
    // A fault partway through a record spoils this copy and not a table entry. Being static, it is
    // shared by all calls, so the function must not be entered twice at once.
    static AnimObject record;
    while (r.Next()) {
        // Tested after a line was read, so a file that ends just as the table fills gives no
        // report.
        if (count >= MAX_ANIMS) {
            Error(ERR_MINOR, EC_TABLES, "Too many animations. Increase MAXANIMS.\n");
            break;
        }
        if (ReadOne(r, record, count, path) != 0) break;
        // An entry's index equals its place in the table. Both breaks above leave by way of
        // FileClose.
        record.index = count;
        AnimObjects[count++] = record;
    }
    FileClose(r.file);
    return count;
}
