// Stand-in until the weather arrives (Track 3): heavy rain changes nothing
// in the camera's view.
#include "game/presentation/race_camera.h"

void BadWeather(CameraControl *) {}
