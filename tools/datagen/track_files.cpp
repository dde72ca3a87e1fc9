// The test circuit's files, from its model.
#include "tools/datagen/track_files.h"
#include "tools/datagen/circuit_anim.h"
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>
#include "engine/core/crc32.h"
#include "game/shell/structure_file.h"
#include "game/shell/units.h"
#include "game/track/time_format.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/circuit_world.h"
#include "tools/datagen/datagen.h"

namespace {

// Both entries share FILENAME and DIRNAME, so one set of files in "circuit/" serves the two
// tracks.
const char TRACK_LIST[] = "TRACK 0\n"
                          "REALNAME \"Qen Test Circuit\"\n"
                          "FILENAME \"circuit\"\n"
                          "DIRNAME \"circuit\\\"\n"
                          "ICONCHAR \"QC\"\n"
                          "CHAMPIONSHIP 1\n"
                          "WEEKEND 0\n"
                          // The same circuit under a second name: the game's intro
                          // alternates tracks 0 and 1.
                          "TRACK 1\n"
                          "REALNAME \"Qen Test Circuit Again\"\n"
                          "FILENAME \"circuit\"\n"
                          "DIRNAME \"circuit\\\"\n"
                          "ICONCHAR \"QA\"\n"
                          "CHAMPIONSHIP 1\n"
                          "WEEKEND 1\n";

// The file is size + 4 bytes long: the CRC-32 of the data, then the data itself. The CRC does not
// cover its own four bytes.
bool WriteChecksummed(const std::string &path, const void *data, size_t size) {
    u32 crc = Crc32(data, (u32)size);
    std::vector<u8> bytes(4 + size);
    // Shifting stores the low byte first whatever the machine's byte order: 0x11223344 becomes 44
    // 33 22 11.
    for (int k = 0; k < 4; ++k) bytes[k] = (u8)(crc >> (8 * k));
    memcpy(bytes.data() + 4, data, size);
    return WriteBytes(path, bytes.data(), bytes.size());
}

// After a comment line with the lap time comes one line per entry of mph: the speed, then a bar of
// one '@' per 8 mph. A speed of 100 gives "100 ;" and twelve marks.
std::string SpeedFile(const CircuitModel &c) {
    char time[16], line[64];
    std::string text = std::string("; Lap Time ") + FormatTime(time, c.lapTime) + "\n";
    for (const i32 mph : c.mph) {
        snprintf(line, sizeof line, "%03d ;", mph);
        // Without the test, a speed of -16 would turn into a huge unsigned count when cast to
        // size_t.
        text += line + std::string((size_t)(mph > 0 ? mph / 8 : 0), '@') + "\n";
    }
    return text;
}

std::string ExtraCollisionFile(const CircuitModel &c) {
    std::string text = ";mask\n";
    char line[32];
    for (i32 i = 0; i < c.N; ++i) {
        snprintf(line, sizeof line, "%02x ; %d\n", c.extraCollision[i], i);
        text += line;
    }
    return text;
}

// The table has a fixed 1000 rows of 32 entries, so N may not exceed 1000. Entries that are not
// filled keep 0xFFFF.
std::vector<u16> ViewSections(const CircuitModel &c) {
    std::vector<u16> rows(1000 * 32, 0xFFFF);
    // Row i lists the 20 sections after i, wrapping at the lap's end: with N = 300, row 299 starts
    // at section 0. Entries 20 to 31 of each row stay 0xFFFF.
    for (i32 i = 0; i < c.N; ++i)
        for (i32 k = 0; k < 20; ++k) rows[i * 32 + k] = (u16)((i + 1 + k) % c.N);
    return rows;
}

} // namespace

bool WriteCircuitFiles(const std::string &directory, i32 M) {
    CircuitModel c = MakeCircuit(M);
    std::error_code ec;
    for (const char *sub : {"/z/OW", "/info/circuit", "/circuit"})
        std::filesystem::create_directories(directory + sub, ec);
    const std::string track = directory + "/circuit/";
    std::vector<SplinePoint> racing;
    // The racing points lie inside the section records, so they are gathered into one contiguous
    // array to be written as a block.
    for (const TrackSection &s : c.sections) racing.push_back(s.RacingPoint);
    std::vector<u16> views = ViewSections(c);
    // The chain stops at the first failure and leaves the files already written. Structures go out
    // as raw memory, so changing the layout of TrackSection, SplinePoint or RoadEdgeRow changes
    // the file format.
    return WriteText(directory + "/z/OW/demotrks.txt", TRACK_LIST) &&
           WriteTextStructure(TrackInformationFields, &c.information,
                              (directory + "/info/circuit/info.cfg").c_str()) == 0 &&
           WriteBytes(track + "circuit.inf", &c.info, sizeof c.info) &&
           WriteBytes(track + "circuit.sct", c.sections.data(), c.sections.size() * sizeof(TrackSection)) &&
           WriteChecksummed(track + "raceline.bin", racing.data(), racing.size() * sizeof(SplinePoint)) &&
           WriteText(track + "cars.spd", SpeedFile(c)) &&
           WriteText(track + "extracol.dat", ExtraCollisionFile(c)) &&
           WriteChecksummed(track + "viewsect.dat", views.data(), views.size() * sizeof(u16)) &&
           WriteChecksummed(track + "sound.dat", c.soundBits.data(), c.soundBits.size() * sizeof(u16)) &&
           WriteChecksummed(track + "road.dat", c.road.data(), c.road.size() * sizeof(RoadEdgeRow)) &&
           WriteCircuitWorld(track, c) && WriteCircuitAnimations(directory, c);
}

namespace {
// Fixes the size, giving the generator a function that takes only the directory.
bool WriteDataSetCircuit(const std::string &directory) { return WriteCircuitFiles(directory, CIRCUIT_DATA_SET_M); }
DataGenerator reg("test circuit", WriteDataSetCircuit);
} // namespace
