// Stand-in until the track layer (Track 1) arrives: data files lie under the
// base path.
#include "game/shell/game_cfg.h"

const char *GetZInstallPath() { return BasePath; }
