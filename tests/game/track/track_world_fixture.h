// Fixture of the tests that load the generated circuit's world: palette,
// 3D layer opened as the game opens it, textures, ReadTrackFiles and the
// landscape group, with everything given back at the end.
#pragma once
#include "engine/core/qtypes.h"
#include "tests/game/track/track_fixture.h"
#include "tools/datagen/circuit.h"

class TrackWorldTest : public TrackTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the circuit of size M with its palette and limits files, opens the
    // palette and reads the track information.
    void WriteWorld(i32 M = CIRCUIT_DATA_SET_M);
    // Opens the 3D layer and reads the textures; then ReadTrackFiles' result.
    i16 OpenWorld();
    // The "MapSect" pieces grouped and marked as ground.
    void GroupGround();
    // ReadTrackFiles' own list freed, the splines closed and the layer closed.
    void CloseWorld();

    CircuitModel model;
    u16 list = 0xFFFF;
};

// X(i, s, t) of the model as a point.
void ModelPoint(const CircuitModel &model, i32 section, i32 s, i32 t, i32 out[3]);
