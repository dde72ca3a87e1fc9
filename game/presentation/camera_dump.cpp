// The camera dump line: what a camera did this frame, in plain numbers.
#include "game/presentation/camera_dump.h"
#include <cstdio>
#include "game/presentation/camera_control.h"
#include "game/presentation/race_camera.h"

// Puts one camera's values on a single line of space-separated numbers. The result is snprintf's:
// the length the whole line needs, so a value of size or more means the text was cut.
i32 FormatCameraDumpLine(char *out, size_t size, u32 frame, const CameraControl *camera) {
    const i16 *w = camera->SectionWindow;
    return snprintf(out, size, "%u %u %d %d %d %d %d %d %u %u %u %u %d %d %d %d %d\n", frame, camera->View,
                    camera->Eye[0], camera->Eye[1], camera->Eye[2], camera->LookAt[0], camera->LookAt[1],
                    camera->LookAt[2], camera->Heading, camera->Pitch, camera->Zoom, LastSectionWindowKind(),
                    w[0], w[1], w[2], w[3], camera->EdgeLiftTimer);
}
