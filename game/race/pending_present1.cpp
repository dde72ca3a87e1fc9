// Stand-ins until the cameras and game views arrive (Present 1): no view has
// flags, the preferred view is the one given.
#include "game/race/pending_present1.h"

u32 ViewFlags(u16) { return 0; }

u16 FindPreferredView(u16 view, u32) { return view; }
