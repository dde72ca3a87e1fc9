// Fuzz target: any bytes as the camera set of "cameras.bin" over the generated
// circuit, its CRC made right so that the set's own checks are reached. The
// track's three camera objects are found, the file read over them, and then
// every section's camera, position, focus and home is asked for and every
// camera number used; the run aborts when an answer points outside the set or
// a section names a camera that does not exist.
//
// Input: the 4776-byte set (shorter inputs are padded with zeros), or a whole
// file of 4780 bytes whose CRC is replaced.
// Seeds: circuit/cameras.bin
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/crc32.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "fuzz/fuzz_support.h"
#include "game/presentation/camera_control.h"
#include "game/race/car_control.h"
#include "game/shell/game_settings.h"
#include "game/track/track_cameras.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"
#include "tools/datagen/track_files.h"

namespace {

constexpr char POST[] = "post\n3\n0,0,0\n10,0,0\n0,10,0\n1\n3\nNULL\nNULL\n0,1,2\n";
char CameraFile[TRACK_PATH_BYTES];

// A row of the table among the cameras that exist.
bool InSet(const i32 *p, const i32 (*table)[4]) {
    const uintptr_t at = (uintptr_t)p, first = (uintptr_t)table, row = sizeof table[0];
    return at >= first && at < first + row * TrackCameras.Count && (at - first) % row == 0;
}

void CheckAnswers() {
    const i32 n = NumSections();
    if (TrackCameras.Count > MAXTRKCAMS) abort();
    for (i32 s = 0; s < n; ++s) {
        const u16 e = TrackCameras.SectionCamera[s];
        if (e != NO_CAMERA && e >= TrackCameras.Count) abort();
    }
    CarControl car{};
    CameraControl camera{};
    std::vector<i32> sections = {999, 1000, 32767, -32768};
    for (i32 s = -3; s <= n + 3; ++s) sections.push_back(s);
    for (i32 s : sections) {
        car.TrackSection = (i16)s;
        const u8 k = CarTrackCamera(&car);
        if (k != 255 && k >= TrackCameras.Count) abort();
        const i32 *p = SectionCameraPosition((i16)s), *f = SectionCameraFocus((i16)s);
        if ((p && !InSet(p, TrackCameras.Position)) || (f && !InSet(f, TrackCameras.Focus))) abort();
        if ((p == nullptr) != (SectionCameraHome((i16)s) == NO_CAMERA)) abort();
    }
    for (u32 k = 0; k < 256; ++k) {
        UseTrackCamera(&camera, (u8)k);
        if (camera.TrackCameraPosition && !InSet(camera.TrackCameraPosition, TrackCameras.Position)) abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    if (!WriteCircuitFiles(".", 24) || !WriteScratchFile("post.obs", POST, sizeof POST - 1) ||
        Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, nullptr) != 0 || ReadRom("post.obs") != 0 ||
        !ReadTrackList())
        abort();
    GameConfig.Track = 0;
    char base[TRACK_PATH_BYTES], path[TRACK_PATH_BYTES + 8];
    TrackBasePath(base);
    snprintf(path, sizeof path, "%s.inf", base);
    if (ReadTrkInfo(path) != 0) abort();
    snprintf(path, sizeof path, "%s.sct", base);
    if (ReadSections(path) != 1) abort();
    CamerasFileName(CameraFile);
    const i16 list = OpenObjectList();
    if (list < 0) abort();
    CurrentObjectList = (u16)list;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ResetFuzzEngine();
    GameConfig.Track = 0;
    std::vector<u8> file(4 + sizeof(TrackCameraSet), 0);
    const size_t skip = size == file.size() ? 4 : 0;
    const size_t kept = size - skip < sizeof(TrackCameraSet) ? size - skip : sizeof(TrackCameraSet);
    if (kept) memcpy(file.data() + 4, data + skip, kept);
    const u32 crc = Crc32(file.data() + 4, sizeof(TrackCameraSet));
    for (int k = 0; k < 4; ++k) file[k] = (u8)(crc >> (8 * k));
    std::string name = CameraFile;
    for (char &c : name)
        if (c == '\\') c = '/';
    if (!WriteScratchFile(name.c_str(), file.data(), file.size())) return 0;

    // Three camera objects: one with a home past the track's end.
    const u16 groups[3] = {6, 56, 400};
    for (int k = 0; k < 3; ++k) {
        RamObject *o = CreateRamObject("camera", "post");
        if (!o) abort();
        o->Group = groups[k];
        o->Position = FloatVector{(float)(k * 1000), 600.0f, (float)(data[0] * 10)};
    }
    memset(&TrackCameras, 0xA5, sizeof TrackCameras);
    TrackCameras.Count = 0;
    FindTrackCameras();
    CheckAnswers();
    if (FindRamObject("camera", CurrentObjectList)) abort();
    return 0;
}
