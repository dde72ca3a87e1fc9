// The credits table the generator writes.
#pragma once
#include "game/shell/credits.h"

CreditsRecord GeneratedCredits();
