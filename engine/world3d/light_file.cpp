// The lights file reader: records of three lines (name; position with an
// optional target and cone; strength) into the first empty light list.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/core/trig.h"
#include "engine/world3d/include_stack.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"

namespace {

enum LightState : u16 { LS_NAME, LS_POSITION, LS_STRENGTH };

constexpr i32 FULL_CONE = 4095;
constexpr i32 DEFAULT_CONE = 2048; // half a turn: everything in front of the light

struct LightReader {
    IncludeFile file;
    u16 list;
    u16 state;
    Light *light; // the record being read; null between records
};

// A record that is not finished goes back to the table.
void DropLight(LightReader *r) {
    if (r->light) ClearLight(r->light);
    r->light = nullptr;
}

bool ReadName(LightReader *r) {
    Light *l = AllocLight();
    if (!l) {
        ErrorMessage("No more room for lights. Increase MaxLights.", "", 0, 4);
        return false;
    }
    r->light = l;
    // Nothing of the record's last use is left: a light without a target has
    // no direction or cone.
    *l = Light{};
    l->Flags = LF_ON;
    char name[INCLUDE_LINE_BYTES];
    if (ScanIncludeLine(&r->file, "%255s", name) != 1) name[0] = 0;
    if (strlen(name) >= NAMECHARS) {
        ErrorMessage("Light name too long. Increase NAMECHARS.", r->file.Line, 0, 4);
        return false;
    }
    strcpy(l->Name, name);
    r->state = LS_POSITION;
    return true;
}

void ReadPosition(LightReader *r) {
    Light *l = r->light;
    int v[7] = {0, 0, 0, 0, 0, 0, 0};
    const i32 n = ScanIncludeLine(&r->file, "%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3],
                                  &v[4], &v[5], &v[6]);
    if (n < 3) ErrorMessage("Error scanning for a light position.", "", 1, 5);
    l->Position.X = (float)v[0];
    l->Position.Y = (float)v[1];
    l->Position.Z = (float)v[2];
    if (n == 4 || n == 5) ErrorMessage("Error scanning for a light point at position.", "", 1, 5);
    if (n >= 6) {
        l->Flags |= LF_SPOT;
        l->Target.X = (float)v[3];
        l->Target.Y = (float)v[4];
        l->Target.Z = (float)v[5];
        const i32 cone = n == 7 ? (v[6] < 0           ? 0
                                   : v[6] > FULL_CONE ? FULL_CONE
                                                      : v[6])
                                : DEFAULT_CONE;
        l->Cone = (u16)cone;
        l->ConeThreshold = 65536 - Cos(cone / 2);
    }
    r->state = LS_STRENGTH;
}

// A reach is held to what the lighting can use: a negative one would light
// with garbage. A line without a number gives no reach.
bool ReadStrength(LightReader *r) {
    Light *l = r->light;
    int strength = -1;
    ScanIncludeLine(&r->file, "%d", &strength);
    if (strength != -1) {
        l->Flags |= LF_REACH;
        const i32 most = MaxLightStrength > 0 ? MaxLightStrength : 0;
        l->Strength = strength < 0 ? 0 : strength > most ? most : strength;
    } else {
        l->Strength = 0;
    }
    l->PositionObject = nullptr;
    l->TargetObject = nullptr;
    CalcLightDirection(l);
    LightListNode *node = TakeLightListNode();
    if (!node) {
        ErrorMessage("No more light list nodes. Increase MaxLights.", "", 0, 4);
        return false;
    }
    node->Light = l;
    node->Next = LightLists[r->list];
    LightLists[r->list] = node;
    r->light = nullptr;
    r->state = LS_NAME;
    return true;
}

bool Step(LightReader *r) {
    switch (r->state) {
    case LS_NAME:
        return ReadName(r);
    case LS_POSITION:
        ReadPosition(r);
        return true;
    default:
        return ReadStrength(r);
    }
}

// One file: "#include" lines are no directive here and are passed over.
i16 ReadLightFile(LightReader *r) {
    if (OpenNextIncludeFile(&r->file) <= 0) return -1;
    i16 kind;
    while ((kind = ReadIncludeLine(&r->file, 0)) != INCLUDE_LINE_END) {
        if (kind != INCLUDE_LINE_RECORD) continue;
        if (!Step(r)) {
            DropLight(r);
            return -1;
        }
    }
    if (r->state != LS_NAME) {
        ErrorMessage("Incomplete structure in Light file.", "", 1, 5);
        DropLight(r);
        return -1;
    }
    return (i16)r->list;
}

} // namespace

i16 ReadLights(const char *file) {
    if (!(SystemFlags & SF_3D_OPEN) || !Lights || !LightListNodes) {
        ErrorMessage("Need to call Open3d() before reading lights.", "", 0, 2);
        return -1;
    }
    LightReader r{};
    r.list = 0;
    while (r.list < MAXLIGHTLISTS && LightLists[r.list]) ++r.list;
    if (r.list == MAXLIGHTLISTS) {
        ErrorMessage("No more light handles.", "", 0, 5);
        return -1;
    }
    if (OpenObjectFile(file, &r.file) != 0) return -1;
    const i16 result = ReadLightFile(&r);
    CloseIncludeStack(&r.file);
    return result;
}
