// The SDL2 backend: a real window, keyboard, mouse, joysticks with force
// feedback and the sound device on a Linux desktop.
#pragma once
#include <vector>
#include "platform/host/host.h"

struct SDL_Window;

HostDriver *SdlDriver();
// Whether SDL's video can be opened here (a display is reachable).
bool SdlAvailable();

// The main window once made (tests send it events).
SDL_Window *SdlWindow();

// Frames presented (flips and blits) since the program began, and how many of
// them were held back to keep two ticks of the game's clock between frames.
struct SdlFramePacing {
    u32 presented = 0;
    u32 waited = 0;
};
SdlFramePacing SdlPacing();

// What the window shows now, as 0xAARRGGBB pixels at the frame's own size,
// read back through the renderer; false when nothing was presented yet.
bool SdlReadFrame(std::vector<u32> *pixels, u32 *width, u32 *height);
