// Stand-ins until the cameras and game views arrive (Present 1): no view has
// flags, the preferred view is the one given, and the team's garage section
// is worked out here.
#include "game/race/pending_present1.h"
#include "game/race/cars.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

u32 ViewFlags(u16) { return 0; }

u16 FindPreferredView(u16 view, u32) { return view; }

u16 TeamGarageSection(u16 car) {
    return (u16)WrapSection((i16)(CurrentTrackInformation.GarageSection + CarTeamIndex((i16)car)));
}
