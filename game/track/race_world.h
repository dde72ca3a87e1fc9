// The race world's live parts the race drives: start lights, chase and bonus
// modes, fog, weather, car effects, skid marks and animated objects.
#pragma once
#include "game/track/car_effects.h"
#include "game/track/race_bonus.h"
#include "game/track/race_fog.h"
#include "game/track/skid_marks.h"
#include "game/track/start_lights.h"
#include "game/track/track_animations.h"
#include "game/track/weather.h"
