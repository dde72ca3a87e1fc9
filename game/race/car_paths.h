// Names of the car class's data files below the install path.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 CAR_PATH_BYTES = 256;
// The car class's folder below "z\".
constexpr const char *CAR_CLASS_DIR = "OW";

// "<install path>z\OW\<folder>\<name>" into out (CAR_PATH_BYTES); a name that
// does not fit is cut (and then names no file).
void CarDataFileName(char *out, const char *folder, const char *name);
// "<install path><rest>" into out (CAR_PATH_BYTES).
void InstallFileName(char *out, const char *rest);
