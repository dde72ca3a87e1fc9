// The test circuit's live objects: the shapes, textures, instances and box the
// animated objects, start lights, bonus arrows, skids and effects use, and
// the two animation files.
#pragma once
#include <string>
#include "tools/datagen/circuit.h"

std::string CircuitAnimShapes();
std::string CircuitAnimTextures();
std::string CircuitAnimInstances(const CircuitModel &c);
// The box of id 12, second id 1, around board0.
std::string CircuitAnimBoxes(const CircuitModel &c);
// "circuit/OW.ani" (track directory) and "z/OW/obs/general.ani".
std::string CircuitTrackAnimations(const CircuitModel &c);
std::string GeneralAnimations();
// Both animation files below the data set's directory.
bool WriteCircuitAnimations(const std::string &directory, const CircuitModel &c);

// Where the generated objects stand: X(section, s, t).
struct CircuitSpot {
    i32 section, s, t;
};
constexpr CircuitSpot CIRCUIT_CONES[3] = {{6, 1200, 640}, {6, 1500, 640}, {6, 1800, 640}};
constexpr CircuitSpot CIRCUIT_BOARD0 = {12, -1500, 640};
constexpr CircuitSpot CIRCUIT_BOARDS[2] = {{20, -1500, 640}, {20, -1900, 640}};
constexpr CircuitSpot CIRCUIT_FLAGPOLE = {93, -2600, 0};
constexpr CircuitSpot CIRCUIT_TRUCK_POINTS[4] = {{24, -4000, 0}, {28, -4000, 0}, {28, -6000, 0}, {24, -6000, 0}};
constexpr i32 CIRCUIT_START_LIGHTS_Y = 800;
constexpr i32 CIRCUIT_ANIMATIONS = 12;
