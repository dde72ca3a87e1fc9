// Routines of the 3D world that the layer's open and close call before their own
// files exist. Each stands in until its topic is built, which moves it to its own
// file; the tables they would work on stay empty until then.
#include "engine/world3d/effect.h"

// Replaced when effects land.
i16 DestroyEffectRecord(Effect *) {
    return 0;
}
