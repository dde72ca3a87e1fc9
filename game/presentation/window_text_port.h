// Text drawn straight into a window: a sprite port over the whole window for
// the time of one drawing, the port current before it current again after.
#pragma once
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"

struct WindowTextPort {
    u16 handle = 0xFFFF, previous = CurrentSpritePortHandle;
    explicit WindowTextPort(u16 window) {
        const Window *w = WindowPointer(window);
        if (w) handle = OpenSpritePort(0, 0, w->Width, w->Height, window);
        if (handle != 0xFFFF) SetCurrentSpritePort(handle);
    }
    ~WindowTextPort() {
        if (handle != 0xFFFF) CloseSpritePort(handle);
        if (previous != 0xFFFF && SpritePorts[previous]) SetCurrentSpritePort(previous);
    }
    WindowTextPort(const WindowTextPort &) = delete;
    WindowTextPort &operator=(const WindowTextPort &) = delete;
    bool Open() const { return handle != 0xFFFF; }
};
