// Car part offsets: per car model, the shapes, detail distances, place and
// depth bias of each of the 16 parts a car is built from.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 CAR_MODELS = 16;
constexpr u16 CAR_PARTS = 16;  // 0 the parent, 1..15 from the offset files
constexpr u16 CAR_PART_NAME_BYTES = 12;

// Part numbers.
enum : u16 {
    PART_PARENT = 0,
    PART_BODY = 1,
    PART_FRONTWING = 2,
    PART_BACKWING = 3,
    PART_BSHADOW = 4,
    PART_HELMET = 5,
    PART_FRONTLEFT = 6,
    PART_FRONTRIGHT = 7,
    PART_BACKLEFT = 8,
    PART_BACKRIGHT = 9,
    PART_FRONTLEFTS = 10,
    PART_FRONTRIGHTS = 11,
    PART_BACKLEFTS = 12,
    PART_BACKRIGHTS = 13,
    PART_FRONTWINGS = 14,
    PART_BACKWINGS = 15,
};

struct CarPartOffset {
    char Names[4][CAR_PART_NAME_BYTES];  // one shape per detail level, NUL-terminated
    i32 Distances[4];
    i32 Position[4];  // x, y, z in the parent part's frame, and a spare word
    i32 DepthBias;
};

extern CarPartOffset CarOffsets[CAR_MODELS][CAR_PARTS];

// The part a keyword names (case ignored), or -1.
i16 CarPartNumber(const char *keyword);
// The first shape name of a part ("" outside the table).
const char *CarPartShapeName(i16 model, i16 part);
// Every model's "car<model>.ofs" of the class's "ofs" folder that exists.
void ReadCarOffsets();
// One offset file into a model's parts; -1 (the parts untouched) when it
// does not exist.
i16 ReadCarOffsetFile(u16 model, const char *fileName);
