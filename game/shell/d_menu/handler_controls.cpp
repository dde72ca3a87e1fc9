// Handlers of the controls screen: the controller presets, the bindings shown by
// device and input with their capture from the next key or joystick movement,
// and the report of two controls sharing one input.
#include <cstdio>
#include <cstring>
#include "engine/core/keys.h"
#include "game/race/controls.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/key_names.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_input.h"
#include "game/shell/d_menu/menu_loop.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "platform/platform.h"

namespace {

// Shows and changes the eight bindings a player has in GameConfig, four words to a binding.
// DControllerControl overwrites them with a preset, while DControlBindingControl changes one by
// capture. It notes the player and binding in DHandlers, seeds the axis smoothing and installs
// CaptureFrame, which then runs from the menu loop. CaptureFrame stores the first input it finds,
// and EndCapture closes the capture on success or cancel. DControlClashControl reads the stored
// bindings back to find two that share an input.
const char *const DIRECTIONS[8] = {"LEFT", "RGHT", "UP", "DOWN", "BUT0", "BUT1", "BUT2", "BUT3"};
const char *const BINDING_NAMES[CONTROL_BINDINGS] = {
    "CONTROL_STEERINGLEFT", "CONTROL_STEERINGRIGHT", "CONTROL_THROTTLE",  "CONTROL_BRAKE",
    "CONTROL_GEARUP",       "CONTROL_GEARDOWN",      "CONTROL_REVERSEVIEW", "CONTROL_CHANGETYRES"};

// The mask keeps the result at 0 or 1, so callers can index the two-player settings with it
// directly.
i16 PlayerOf(i32 player) {
    return (i16)((player == DSHOWN_PLAYER ? DHandlers.shownPlayer : player) & 1);
}

// A player's eight bindings as the settings keep them (four words each).
i16 *BindingWords(i16 player, i32 binding) {
    // The binding must be 0 to CONTROL_BINDINGS - 1, since it is not checked here; binding 3
    // starts at word 12 of the player's set.
    i16 *set = player == 0 ? GameConfig.UserControls1 : GameConfig.UserControls2;
    return set + binding * 4;
}

ControlBinding BindingOf(i16 player, i32 binding) {
    const i16 *w = BindingWords(player, binding);
    return ControlBinding{(u16)w[0], (u16)w[1], (u16)w[2], (u16)w[3]};
}

// The word order (device, analog, code, direction) must stay the same as in BindingOf, which reads
// these words back.
void StoreBinding(i16 player, i32 binding, const ControlBinding &b) {
    i16 *w = BindingWords(player, binding);
    w[0] = (i16)b.device;
    w[1] = (i16)b.analog;
    w[2] = (i16)b.code;
    w[3] = (i16)b.direction;
}

void Describe(const ControlBinding &b, char *out, u32 size) {
    // The device is checked before it is added to the text number, so an unknown device cannot
    // select an unrelated text.
    const char *device = b.device <= CTRL_GRAVIS ? ClassText(FT_DEVICE_0 + b.device) : "";
    const char *direction = b.direction < 8 ? DIRECTIONS[b.direction] : "";
    if (b.device > CTRL_GRAVIS)
        snprintf(out, size, "Bad controller");
    else if (b.device == CTRL_KEY)
        snprintf(out, size, "%s %s", device, KeyName((u8)b.code));
    else if (b.device == CTRL_JOY || b.device == CTRL_GRAVIS)
        // Joystick 1 and 2 as the controller names and reports count them
        // (code 0 is the first).
        snprintf(out, size, "%s %d %s", device, (int)(b.code ? 2 : 1), direction);
    else
        snprintf(out, size, "Unrecognised");
}

const JoystickCalibration &CalibrationOf(u32 joystick) {
    return joystick == 0 ? JoyCalibration1 : JoyCalibration2;
}

// An axis that has moved past the middle of its side of the calibrated range
// gives its direction, else -1.
i16 AxisDirection(i32 value, const i32 *range, u16 low, u16 high) {
    // With a range of {0, 100, 45, 55}, a value above 77 gives the high direction and one below 22
    // the low one; 22 to 77 counts as no movement.
    if (value > (range[3] + range[1]) / 2) return (i16)high;
    if (value < (range[0] + range[2]) / 2) return (i16)low;
    return -1;
}

// Setting both fields to -1 stops the item showing its prompt, and the redraw makes the new
// binding, or the old one after a cancel, appear.
void EndCapture() {
    DHandlers.capturePlayer = DHandlers.captureBinding = -1;
    DMouse.active = true;
    DSetFrameCallback(nullptr);
    DRequestRedraw();
}

// The capture's pass: Esc cancels, a key or a joystick input is taken.
void CaptureFrame() {
    i16 player = DHandlers.capturePlayer;
    i32 binding = DHandlers.captureBinding;
    if (player < 0) return EndCapture();
    // Esc is tested before the scan below, which would otherwise store it as the binding.
    if (DKeyPressed(SC_ESCAPE)) return EndCapture();
    // The counter is wider than the scan code because a u8 would wrap before reaching 256 and
    // never end the loop. If several keys are down, the lowest scan code is taken.
    for (u32 scan = 1; scan < 256; ++scan) {
        if (!DKeyPressed((u8)scan)) continue;
        StoreBinding(player, binding, ControlBinding{CTRL_KEY, 0, (u16)scan, 0});
        return EndCapture();
    }
    for (u32 j = 0; j < 2; ++j) {
        i32 x = 0, y = 0;
        u32 bits = j == 0 ? WReadJoystick(&x, &y) : WReadJoystick2(&x, &y);
        // Joystick 1 has its buttons in bits 0 to 3 and joystick 2 in bits 4 to 7, so 0x20 from
        // the second becomes 2, its button 1.
        u32 buttons = j == 0 ? bits & 0xF : bits >> 4 & 0xF;
        i32 *axes = DHandlers.captureAxes[j];
        // Nine tenths of the old position are kept in a pass: from 0 with the stick at 100 the
        // axis reads 10, 19, then 27. A brief jolt therefore does not end the capture.
        axes[0] = (x + 9 * axes[0]) / 10;
        axes[1] = (y + 9 * axes[1]) / 10;
        const i32 *c = CalibrationOf(j).Values;
        i16 dx = AxisDirection(axes[0], c, CDIR_LEFT, CDIR_RIGHT);
        i16 dy = AxisDirection(axes[1], c + 4, CDIR_UP, CDIR_DOWN);
        // On a diagonal push the horizontal direction is taken. Axes also come before the buttons
        // of the same joystick.
        i16 direction = dx >= 0 ? dx : dy;
        if (direction >= 0) {
            StoreBinding(player, binding, ControlBinding{CTRL_JOY, 1, (u16)j, (u16)direction});
            return EndCapture();
        }
        for (u16 b = 0; b < 4; ++b) {
            if (!(buttons & 1u << b)) continue;
            StoreBinding(player, binding, ControlBinding{CTRL_JOY, 0, (u16)j, (u16)(CDIR_BUT0 + b)});
            return EndCapture();
        }
    }
}

} // namespace

i16 DControllerControl(DMenuItem *item, i16 param, i16 message, char *outText, i32 which) {
    i16 player = PlayerOf(which);
    i16 &controls = GameConfig.Controls[player];
    if (message == DM_TEXT) {
        const char *name = controls >= 0 && controls < FT_CONTROLLERS
                               ? ClassText(FT_CONTROLLER_0 + (u32)controls)
                               : "";
        DItemText(item, outText, "s", name);
        return controls;
    }
    if (message != DM_ACTIVATE) return 0;
    controls = DStepChoice(controls, FT_CONTROLLERS, param);
    // Two players on one keyboard: the second takes the keyboard's other keys.
    const u16 set = player == 1 && controls == (i16)KEYBOARD_SET ? SECOND_KEYBOARD_SET : (u16)controls;
    // The whole set is replaced, so bindings captured one by one are lost when a preset is chosen.
    for (u32 b = 0; b < CONTROL_BINDINGS; ++b) StoreBinding(player, (i32)b, ControlSets[set][b]);
    return controls;
}

i16 DControlsPlayerControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    if (message == DM_TEXT) {
        DItemText(item, outText, "");
        return DHandlers.shownPlayer;
    }
    if (message != DM_ACTIVATE) return 0;
    DHandlers.shownPlayer = param == 1 || param == 2 ? (i16)(param - 1) : (i16)(DHandlers.shownPlayer ^ 1);
    return DHandlers.shownPlayer;
}

i16 DControlBindingControl(DMenuItem *item, i16, i16 message, char *outText, i32 arg) {
    // The argument packs the player and the binding: 19 is player 1, binding 3. A quotient of
    // DSHOWN_PLAYER means whichever player the screen shows.
    i16 player = PlayerOf(arg / 16);
    i32 binding = arg % 16;
    if (message == DM_TEXT) {
        char value[64];
        if (DHandlers.capturePlayer == player && DHandlers.captureBinding == binding)
            snprintf(value, sizeof value, "%s", ClassText(FT_PRESS_CONTROL));
        else
            Describe(BindingOf(player, binding), value, sizeof value);
        DItemText(item, outText, "s", value);
        return 0;
    }
    if (message != DM_ACTIVATE) return 0;
    DHandlers.capturePlayer = player;
    DHandlers.captureBinding = (i16)binding;
    // The smoothing starts from where the sticks are now.
    for (u32 j = 0; j < 2; ++j) {
        i32 x = 0, y = 0;
        if (j == 0)
            WReadJoystick(&x, &y);
        else
            WReadJoystick2(&x, &y);
        DHandlers.captureAxes[j][0] = x;
        DHandlers.captureAxes[j][1] = y;
    }
    DMouse.active = false;
    DReadKeys();
    DSetFrameCallback(CaptureFrame);
    DRequestRedraw();
    return 0;
}

i16 DControlClashControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message != DM_TEXT) return 0;
    i16 player = DHandlers.shownPlayer & 1;
    for (u32 a = 0; a < CONTROL_BINDINGS; ++a) {
        ControlBinding ba = BindingOf(player, (i32)a);
        if (!ba.device) continue;
        for (u32 b = a + 1; b < CONTROL_BINDINGS; ++b) {
            ControlBinding bb = BindingOf(player, (i32)b);
            // The analog word is not compared. Starting b after a meets a pair once, and the first
            // clash found is the one reported.
            if (bb.device == ba.device && bb.code == ba.code && bb.direction == ba.direction) {
                char value[64];
                snprintf(value, sizeof value, "%s %s", BINDING_NAMES[a], BINDING_NAMES[b]);
                DItemText(item, outText, "s", value);
                return 1;
            }
        }
    }
    DItemText(item, outText, "s", "");
    return 0;
}
