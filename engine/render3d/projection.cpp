// View-space points onto a viewport's screen.
#include "engine/render3d/projection.h"
#include "engine/display2d/port.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/viewport.h"

// Both coordinates are worked out before anything is stored, so view and screen may be the same
// vertex.
ScreenVertex *ProjectPoint(const ViewPort *viewport, const ScreenVertex *view,
                           ScreenVertex *screen) {
    // Only the divisor is clamped: with Near 10, a point at Z 4 is divided by 10 but keeps Z 4.
    const float depth = view->Z <= viewport->Near ? viewport->Near : view->Z;
    const ::Port *port = viewport->Port;
    const float centreX = port ? (float)port->CentreX : 0.0f;
    const float centreY = port ? (float)port->CentreY : 0.0f;
    const float x = view->X * viewport->ScaleX / depth + centreX;
    const float y = -view->Y * viewport->ScaleY / depth + centreY;
    screen->X = x;
    screen->Y = y;
    screen->Z = view->Z;
    screen->Intensity = view->Intensity;
    screen->Shine = view->Shine;
    return screen;
}
