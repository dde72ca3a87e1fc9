// The test circuit's world: its textures, landscape pieces and trackside
// shapes, the instances that place them, its barrier boxes and its camera set.
//
// Piece i and box i span from the line t = -2 of section i to the line t = -2
// of section i+1, so every section's centre point lies 2 units inside its own
// piece and box and outside its neighbours'.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"
#include "tools/datagen/circuit.h"

struct TrackCameraSet;

// A lateral band of a piece, from s = from to s = to, right positive.
struct CircuitBand {
    i32 from, to;
    const char *texture;
};
// The ground bands of piece i, left to right.
std::vector<CircuitBand> CircuitBands(const CircuitModel &c, i32 piece);

// A barrier box of section i, from s = from to s = to.
struct CircuitBox {
    i32 section, from, to;
};
// Every box in file order: each section's left box, then its right boxes.
std::vector<CircuitBox> CircuitBoxes(const CircuitModel &c);

// The camera set "cameras.bin" holds: the eleven object cameras, the still
// camera watching the start, and the table of camera per section.
void CircuitCameraSet(const CircuitModel &c, TrackCameraSet *set);
constexpr i32 CIRCUIT_OBJECT_CAMERAS = 11;

// The world files below the track directory ("circuit/"): circuit.tex,
// skydome.tex, circuit.obs, circuit.trk, circuit.cdf and cameras.bin.
bool WriteCircuitWorld(const std::string &trackDirectory, const CircuitModel &c);
// The racing-line marker shape "RACELINE" as shape-file text.
std::string RacingLineMarkerShape();
