// "config3D.dat": the 3D layer's limits, read by Open3d after the game's own.
#include "tools/datagen/config3d.h"
#include <cstdio>
#include "tools/datagen/circuit.h"
#include "tools/datagen/datagen.h"

// Writes the 3D layer's raised limits as key=value text, with the collision tables sized to the
// track. Config3dCollisionLimit doubles from 1024 until two boxes a section plus 64 fit: 480
// sections need exactly 1024 and keep it, 481 need 1026 and get 2048. The one-argument writer
// supplies the data set's section count and is the form that gets registered.
i32 Config3dCollisionLimit(i32 sections) {
    i32 limit = 1024;
    while (limit < 2 * sections + 64) limit *= 2;
    return limit;
}

bool WriteConfig3dDat(const std::string &directory, i32 sections) {
    char text[1400];
    // The arguments must follow the order of the %d fields, where effects come before particles,
    // unlike in the header. The collision limit is passed twice, for volumes and for tree nodes.
    snprintf(text, sizeof text,
             "; 3D layer limits. The game passes its own sizes of the shape, texture,\n"
             "; instance, polygon and coordinate tables; a value here would override them,\n"
             "; so only what the defaults cannot serve is raised.\n"
             ";\n"
             "; Sixteen tyre-track trails of 32 segments, 33 points each.\n"
             "MaxTrails=%d\n"
             "; Fifty particles for each of sixteen effects: the presets use 35 to 50, and\n"
             "; a race runs spray and thrown particles at the cars' rear wheels.\n"
             "MaxEffects=%d\n"
             "MaxParticles=%d\n"
             "; Points + 1 coordinates for each of up to 3000 textures, and 15 for every\n"
             "; polygon clipped in a frame.\n"
             "MaxTCoords=%d\n"
             "; The list holds one entry fewer than its size; the game's frames reach 2500\n"
             "; polygons.\n"
             "MaxHardPolygons=%d\n"
             "; Two barrier boxes a section, the pit walls, and room for the race's own.\n"
             "MaxCollisionVols=%d\n"
             "MaxBinaryTreeNodes=%d\n",
             CONFIG3D_MAX_TRAILS, CONFIG3D_MAX_EFFECTS, CONFIG3D_MAX_PARTICLES, CONFIG3D_MAX_TCOORDS,
             CONFIG3D_MAX_HARD_POLYGONS, Config3dCollisionLimit(sections),
             Config3dCollisionLimit(sections));
    return WriteText(directory + "/config3D.dat", text);
}

bool WriteConfig3dDat(const std::string &directory) {
    // The section count follows the circuit's constant, so a longer circuit raises the collision
    // limits by itself.
    return WriteConfig3dDat(directory, 2 * (CIRCUIT_DATA_SET_M + 31));
}

namespace {
bool WriteDataSetConfig3d(const std::string &directory) { return WriteConfig3dDat(directory); }
DataGenerator reg("config3D.dat", WriteDataSetConfig3d);
} // namespace
