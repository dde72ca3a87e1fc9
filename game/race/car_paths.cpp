// File names of the car class's data.
#include "game/race/car_paths.h"
#include <cstdio>
#include "game/track/track_list.h"

// Both functions paste their pieces straight after the install path, adding no separator there;
// character 92 is the backslash between folders.
void CarDataFileName(char *out, const char *folder, const char *name) {
    snprintf(out, CAR_PATH_BYTES, "%sz%c%s%c%s%c%s", GetZInstallPath(), 92, CAR_CLASS_DIR, 92,
             folder, 92, name);
}

void InstallFileName(char *out, const char *rest) {
    snprintf(out, CAR_PATH_BYTES, "%s%s", GetZInstallPath(), rest);
}
