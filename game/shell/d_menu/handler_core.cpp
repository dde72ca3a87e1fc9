// What every handler shares: the dispatch through the table, the stepping of
// choices and sliders, the formatting of item texts that came from the menu
// file, and the placeholder handler.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/message_texts.h"

// Passes a menu message to the handler named by the item's function number, and holds the helpers
// handlers use to step values and format text. DHandlers is the state they share between calls, so
// DResetHandlerState has to put it in order before use.
DHandlerState DHandlers;

void DResetHandlerState() {
    memset(&DHandlers, 0, sizeof DHandlers);
    // Zero is a valid player and binding, so "no capture" needs -1 after the clearing.
    DHandlers.capturePlayer = DHandlers.captureBinding = -1;
}

i16 DCallHandler(DMenuItem *item, i16 param, i16 message, char *outText) {
    // Cleared first, so a missing handler or one that writes nothing leaves an empty text.
    outText[0] = 0;
    if (!item || !(item->flags & MF_HANDLER)) return 0;
    if (item->function < 0 || item->function >= DMENU_HANDLER_SLOTS) return 0;
    const DHandlerSlot &slot = DHandlerTable[item->function];
    if (!slot.family) return 0;
    return slot.family(item, param, message, outText, slot.arg);
}

i16 DStepChoice(i16 value, i16 n, i16 param) {
    if (n <= 0) return 0;
    if (value < 0) value = 0;
    if (value > n - 1) value = (i16)(n - 1);
    // With n = 3 and value 2, DP_UP stays at 2, 0 wraps round to 0, and a direct choice of 2 gives
    // 1.
    switch (param) {
    case DP_KEEP: return value;
    case DP_DOWN: return value > 0 ? (i16)(value - 1) : value;
    case DP_UP: return value < n - 1 ? (i16)(value + 1) : value;
    case 0: return value < n - 1 ? (i16)(value + 1) : 0;
    default: break;
    }
    // A choice the item does not offer keeps the value.
    return param >= 1 && param <= n ? (i16)(param - 1) : value;
}

i16 DStepSlider(i16 value, i16 param) {
    i32 v = value;
    if (param == DP_DOWN)
        --v;
    else if (param == DP_SLIDER_UP)
        ++v;
    else if (param == DP_SLIDER_SET)
        v = DHandlers.sliderMouse;
    if (v < 0) v = 0;
    if (v > 99) v = 99;
    return (i16)v;
}

void DItemText(DMenuItem *item, char *outText, const char *signature, ...) {
    va_list args;
    va_start(args, signature);
    i32 formatted = FormatCheckedTextV(outText, DMENU_OUT_BYTES, item->text, signature, args);
    va_end(args);
    if (formatted) return;
    // An item outside the menu array has no slot in the reported list, so its mismatch is logged
    // on every call instead of once.
    u32 index = DMenuItems && item >= DMenuItems && item < DMenuItems + DMAXNUMMENUITEMS
                    ? (u32)(item - DMenuItems)
                    : DMAXNUMMENUITEMS;
    if (index < DMAXNUMMENUITEMS) {
        if (DHandlers.reported[index]) return;
        DHandlers.reported[index] = 1;
    }
    Error(ERR_MINOR, EC_TABLES, "Menu text does not match its handler: %s\n", item->text);
}

i16 DDummyControl(DMenuItem *item, i16, i16, char *outText, i32) {
    Printf("**Error : DDummyControl called\n");
    snprintf(outText, DMENU_OUT_BYTES, "**Error : DDummyControl: %s", item->text);
    return -1;
}

i16 DEmptyFamily(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) snprintf(outText, DMENU_OUT_BYTES, "%s", item->text);
    return 0;
}
