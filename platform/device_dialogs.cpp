// The device-choice dialogs as choice lists of the host: the display-device
// choice made at system open, and the 3D-device and parameter dialogs.
#include <algorithm>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "platform/dialogs.h"
#include "platform/host/host.h"
#include "platform/platform_internal.h"

namespace {

constexpr u32 MAX_DISPLAY_DEVICES = 4;

struct DialogState {
    u32 chosenDisplayDevice;
    i32 openedDisplayDevice; // -1: the default driver
};
DialogState D;

// 1 for OK, 0 for Cancel; selected is -1 when OK was pressed with no line chosen.
i32 Show(const char *caption, const char *prompt, const std::vector<std::string> &lines,
         i32 *selected) {
    std::vector<const char *> texts;
    for (const std::string &line : lines) texts.push_back(line.c_str());
    HostChoice choice = {caption, prompt, texts.data(), (u32)texts.size()};
    *selected = -1;
    return CurrentHost()->chooseFromList(&choice, selected) == HOST_OK ? 1 : 0;
}

std::vector<std::string> Lines(const char *const *texts, u32 count) {
    std::vector<std::string> lines;
    for (u32 i = 0; texts && i < count; ++i) lines.emplace_back(texts[i] ? texts[i] : "");
    return lines;
}

// The 3D-device dialog's list keeps its lines in alphabetical order.
i32 ShowSorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    i32 selected;
    return Show("Choose Direct 3D Device", "Choose a 3D Device", lines, &selected);
}

} // namespace

void ResetDeviceDialogs() {
    D = DialogState();
    D.openedDisplayDevice = -1;
}

// The list is not sorted, so line i is device i.
i32 WChooseDisplayDevice(const char *const *descriptions, u32 count) {
    i32 selected;
    i32 ok = Show("Choose Display Device", "Choose Display Device", Lines(descriptions, count),
                  &selected);
    D.chosenDisplayDevice = selected >= 0 && (u32)selected < count ? (u32)selected : 0;
    return ok;
}

u32 WChosenDisplayDevice() {
    return D.chosenDisplayDevice;
}

i32 WChoose3DDevice(const char *const *names, u32 count) {
    return ShowSorted(Lines(names, count));
}

i32 WParametersDialog() {
    i32 selected;
    return Show("Dialog", "Enter parameters", {}, &selected);
}

i32 WDeviceListDialog(const char *commandLine) {
    std::vector<std::string> lines;
    lines.emplace_back(commandLine ? commandLine : "");
    for (u32 i = 1; i <= 10; ++i) lines.push_back("veskarn " + std::to_string(i));
    return ShowSorted(lines);
}

// With one device the default driver is used and nothing is asked. Otherwise
// the configured device (the second listed when none is configured), or the
// user's choice when ChooseDevice is set. A device not in the list means the
// default driver.
i32 ChooseDisplayDeviceAtOpen() {
    HostDriver *host = CurrentHost();
    u32 count = host->displayDeviceCount();
    if (count > MAX_DISPLAY_DEVICES) count = MAX_DISPLAY_DEVICES;
    D.openedDisplayDevice = -1;
    if (count == 1) return 1;
    i32 wanted;
    if (!ChooseDevice) {
        wanted = DefaultDisplayDevice == -1 ? 1 : DefaultDisplayDevice;
    } else {
        char names[MAX_DISPLAY_DEVICES][128], descriptions[MAX_DISPLAY_DEVICES][128];
        const char *lines[MAX_DISPLAY_DEVICES];
        for (u32 i = 0; i < count; ++i) {
            descriptions[i][0] = 0;
            host->displayDeviceName(i, names[i], sizeof names[i], descriptions[i],
                                    sizeof descriptions[i]);
            lines[i] = descriptions[i];
        }
        if (!WChooseDisplayDevice(lines, count)) return 0;
        wanted = (i32)WChosenDisplayDevice();
    }
    if (wanted >= 0 && (u32)wanted < count) D.openedDisplayDevice = wanted;
    return 1;
}

i32 OpenedDisplayDevice() {
    return D.openedDisplayDevice;
}
