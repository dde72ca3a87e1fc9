// The files of the 3D scene the smoke program and the scene pictures show,
// and the loading picture, in the generated data set.
#pragma once
#include <cmath>
#include <string>
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

// "loading.bif" at the data directory's top: 320 x 480, 8 bits over the game
// palette, sixteen bands of the sixteen ramps, each running from its darkest
// shade at the left to its lightest at the right.
constexpr u16 LOADING_WIDTH = 320, LOADING_HEIGHT = 480;
u8 LoadingPixel(u32 x, u32 y);

// In "3d/", read after "scene.tex" and "scene.obs" (the cube) and before the
// landscape's "land.obs" (its patch takes the "meshcol" textures as it loads):
//   "smoke3d.tex"  "Shiny" (TEX_SHINY, for the ball), "Lod0".."Lod3" (TEX_FLATL),
//                  "meshcol0", "meshcol1" (TEX_FLAT green and sand), "meshcol2",
//                  "meshcol3" (TEX_MAP1 over "field.bif": grass and earth)
//   "smoke3d.obs"  "ball", a lit shiny sphere of 8 rings of 12 segments, and
//                  "lod0".."lod3", upright prisms of 12, 8, 6 and 3 sides
//   "smokeobj.trk" the cube turned an eighth, the ball, the post (its four
//                  detail levels) and the landscape patch, far ahead of the
//                  camera's first place: the scene the scene pictures show
//   "smoke3d.trk"  the smoke program's world: the horizon's ring "backdrop" at
//                  the origin (read "horizon.tex" and "horizon.obs" first),
//                  then "smokeobj.trk" included
constexpr u32 SMOKE_DETAIL_LEVELS = 4;
constexpr i32 SMOKE_DETAIL_SWITCHES[SMOKE_DETAIL_LEVELS] = {1400, 1800, 2200, 1000000};
constexpr double SMOKE_BALL_RADIUS = 150;
constexpr FloatVector SMOKE_CUBE{-450, 0, 0};
constexpr FloatVector SMOKE_BALL{450, 0, 0};
constexpr FloatVector SMOKE_POST{0, 40, 400};
constexpr FloatVector SMOKE_PATCH{-16000, -800, 36000};

// The camera goes round the scene once in SMOKE_FRAMES_PER_TURN frames, from
// straight in front (looking along z) at frame 0, always looking at the
// middle of the scene, and down on it no more than a race camera looks down
// on its car (about 7 degrees): the engine moves the sky and ground's meeting
// line with the pitch by a rule that holds for such small angles only, and
// looking further down it would rise above the far ring's top.
constexpr u32 SMOKE_FRAMES_PER_TURN = 240;
constexpr float SMOKE_ORBIT = 1600, SMOKE_EYE_HEIGHT = 500, SMOKE_LOOK_HEIGHT = 300;
inline void SmokeCamera(u32 frame, FloatVector *eye, FloatVector *target) {
    const double a = 2 * M_PI * (frame % SMOKE_FRAMES_PER_TURN) / SMOKE_FRAMES_PER_TURN;
    *eye = FloatVector{(float)(SMOKE_ORBIT * std::sin(a)), SMOKE_EYE_HEIGHT,
                       (float)(-SMOKE_ORBIT * std::cos(a))};
    *target = FloatVector{0, SMOKE_LOOK_HEIGHT, 100};
}

bool WriteSmokeSceneFiles(const std::string &directory);
