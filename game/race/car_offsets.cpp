// The car part offset files. A line is "KEYWORD name dist name dist name dist
// name dist x,y,z bias"; it is parsed within its bounds, so a long word is a
// reported line and numbers a line does not give are 0.
#include "game/race/car_offsets.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "game/race/car_paths.h"

CarPartOffset CarOffsets[CAR_MODELS][CAR_PARTS];

namespace {

constexpr i16 OFFSET_LINE_BYTES = 256;

struct PartKeyword {
    const char *word;
    u16 part;
};
const PartKeyword KEYWORDS[] = {
    {"BODY", PART_BODY},           {"FRONTWING", PART_FRONTWING},
    {"BACKWING", PART_BACKWING},   {"BSHADOW", PART_BSHADOW},
    {"HELMET", PART_HELMET},       {"FRONTLEFT", PART_FRONTLEFT},
    {"FRONTRIGHT", PART_FRONTRIGHT}, {"BACKLEFT", PART_BACKLEFT},
    {"BACKRIGHT", PART_BACKRIGHT}, {"FRONTLEFTS", PART_FRONTLEFTS},
    {"BONNET", PART_FRONTLEFTS},   {"FRONTRIGHTS", PART_FRONTRIGHTS},
    {"BACKLEFTS", PART_BACKLEFTS}, {"BACKRIGHTS", PART_BACKRIGHTS},
    {"FRONTWINGS", PART_FRONTWINGS}, {"BACKWINGS", PART_BACKWINGS},
};

// A scanner over one line with the conversions the line's format uses.
struct LineScan {
    const char *p;

    void SkipBlanks() {
        while (*p && isspace((unsigned char)*p)) ++p;
    }
    // A word of non-blanks into out (capacity bytes, kept NUL-terminated);
    // false at the end of the line. Too long sets *tooLong and keeps the cut.
    bool Word(char *out, u32 capacity, bool *tooLong) {
        SkipBlanks();
        if (!*p) return false;
        u32 n = 0;
        while (*p && !isspace((unsigned char)*p)) {
            if (n + 1 < capacity) out[n++] = *p;
            else *tooLong = true;
            ++p;
        }
        out[n] = 0;
        return true;
    }
    // A decimal integer (blanks, a sign, digits), saturated to 32 bits.
    bool Int(i32 *out) {
        SkipBlanks();
        const char *q = p;
        bool negative = false;
        if (*q == '+' || *q == '-') negative = *q++ == '-';
        if (!isdigit((unsigned char)*q)) return false;
        i64 value = 0;
        while (isdigit((unsigned char)*q)) {
            if (value < 0x80000000LL) value = value * 10 + (*q - '0');
            ++q;
        }
        if (negative) value = -value;
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
        if (value < -0x7FFFFFFFLL - 1) value = -0x7FFFFFFFLL - 1;
        *out = (i32)value;
        p = q;
        return true;
    }
    bool Literal(char c) {
        if (*p != c) return false;
        ++p;
        return true;
    }
};

struct ParsedLine {
    char keyword[CAR_PART_NAME_BYTES];
    char names[4][CAR_PART_NAME_BYTES];
    i32 distances[4];
    i32 position[3];
    i32 bias;
    bool tooLong;
};

// The fields read, in the order of the line's format, up to the first that
// fails; those not read stay 0.
i32 ParseOffsetLine(const char *line, ParsedLine *out) {
    memset(out, 0, sizeof *out);
    LineScan s{line};
    i32 fields = 0;
    if (!s.Word(out->keyword, sizeof out->keyword, &out->tooLong)) return fields;
    ++fields;
    for (u32 k = 0; k < 4; ++k) {
        if (!s.Word(out->names[k], sizeof out->names[k], &out->tooLong)) return fields;
        ++fields;
        if (!s.Int(&out->distances[k])) return fields;
        ++fields;
    }
    for (u32 k = 0; k < 3; ++k) {
        if (k && !s.Literal(',')) return fields;
        if (!s.Int(&out->position[k])) return fields;
        ++fields;
    }
    if (s.Int(&out->bias)) ++fields;
    return fields;
}

} // namespace

i16 CarPartNumber(const char *keyword) {
    for (const PartKeyword &k : KEYWORDS)
        if (strcasecmp(k.word, keyword) == 0) return (i16)k.part;
    return -1;
}

const char *CarPartShapeName(i16 model, i16 part) {
    if (model < 0 || model >= CAR_MODELS || part < 0 || part >= CAR_PARTS) return "";
    return CarOffsets[model][part].Names[0];
}

i16 ReadCarOffsetFile(u16 model, const char *fileName) {
    if (model >= CAR_MODELS || !FileExists(fileName)) return -1;
    u16 file = FileOpen(fileName, "r");
    if (file == NO_HANDLE) return -1;
    char line[OFFSET_LINE_BYTES];
    while (FileReadLine(file, line, FRL_CONFIG, OFFSET_LINE_BYTES) == 0) {
        ParsedLine parsed;
        i32 fields = ParseOffsetLine(line, &parsed);
        if (fields == 0) continue;
        i16 part = CarPartNumber(parsed.keyword);
        if (part < 0 || fields < 10 || parsed.tooLong) {
            Error(ERR_MINOR, EC_FILES, "Error in offset file %d \"%s\" \"%s\"\n", fields, fileName,
                  line);
            continue;
        }
        CarPartOffset &o = CarOffsets[model][part];
        memcpy(o.Names, parsed.names, sizeof o.Names);
        memcpy(o.Distances, parsed.distances, sizeof o.Distances);
        o.Position[0] = parsed.position[0];
        o.Position[1] = parsed.position[1];
        o.Position[2] = parsed.position[2];
        o.DepthBias = fields > 10 ? parsed.bias : 0;
    }
    FileClose(file);
    return 0;
}

void ReadCarOffsets() {
    for (u16 model = 0; model < CAR_MODELS; ++model) {
        char leaf[32], name[CAR_PATH_BYTES];
        snprintf(leaf, sizeof leaf, "car%d.ofs", model);
        CarDataFileName(name, "ofs", leaf);
        ReadCarOffsetFile(model, name);
    }
}
