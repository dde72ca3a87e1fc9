// Stand-in until the ending pictures arrive (Present 2): nothing is shown.
#include "game/track/tools/debug_menus.h"

void ShowEndingPictures() {}
