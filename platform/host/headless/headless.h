// Control of the headless backend for tests and smoke programs: a virtual clock
// that tests advance, scripted input that never blocks, captured console output
// and failure injection.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"
#include "platform/host/host.h"

// Back to a fresh backend: clock 0, no input, no output, no failures,
// desktop mode 640x480x16.
void HeadlessReset();

// Virtual time. Advancing runs the 20 ms timer callback synchronously once for
// every 20 ms boundary crossed while the timer runs.
void HeadlessAdvance(u64 microseconds);
u64 HeadlessNow();
// Virtual time one vertical-blank wait adds (default one 60 Hz frame).
void HeadlessSetFramePeriod(u64 microseconds);
u32 HeadlessVerticalBlanks();

// Scripted keyboard: set-1 scan codes, extended keys with 0x80 added.
void HeadlessPressKey(u8 scan);
void HeadlessReleaseKey(u8 scan);
void HeadlessTypeKeys(const std::vector<u8> &scans);
// Scripted console characters (read without the platform keyboard); once used up
// the console reports end of input.
void HeadlessConsoleInput(const std::string &text);
// Every console write, one entry per call: the latest 32,768 to 65,536 of them.
const std::vector<std::string> &HeadlessConsoleOutput();
std::string HeadlessConsoleText();
void HeadlessClearConsole();
// Echo of console writes to the error stream (the trace is the program's log,
// kept apart from what it prints as its results): off unless a program turns
// it on (smoke programs do; the test fixture keeps it off). HeadlessReset
// leaves it alone.
void HeadlessSetEcho(bool on);

// Scripted mouse and joysticks.
void HeadlessMoveMouse(i32 dx, i32 dy, u32 buttons);
void HeadlessSetJoystick(i32 index, i32 x, i32 y, u32 buttons);
void HeadlessSetJoystickCount(i32 count);

void HeadlessSetDesktopMode(u16 width, u16 height, u16 bits);

// Timed input script: each event is applied (as HeadlessPressKey,
// HeadlessReleaseKey, HeadlessMoveMouse or HeadlessSetJoystick) when the virtual
// clock reaches its millisecond, between the timer ticks due around it. Events
// given for a moment already past apply at once; HeadlessReset drops those left.
enum HeadlessScriptKind : u32 {
    HEADLESS_SCRIPT_KEY_DOWN,
    HEADLESS_SCRIPT_KEY_UP,
    HEADLESS_SCRIPT_MOUSE,    // x, y: the motion; buttons: bit 0 left, bit 1 right
    HEADLESS_SCRIPT_JOYSTICK, // index, x, y, buttons
};
constexpr i32 HEADLESS_SCRIPT_JOYSTICKS = 8;
struct HeadlessScriptEvent {
    u32 ms = 0;
    u32 kind = HEADLESS_SCRIPT_KEY_DOWN;
    u8 scan = 0; // set-1 scan code, extended keys with 0x80 added
    i32 index = 0;
    i32 x = 0, y = 0;
    u32 buttons = 0;
};
void HeadlessScriptInput(const std::vector<HeadlessScriptEvent> &events);
u32 HeadlessScriptPending();
void HeadlessClearScript();
// The script file format, one event a line ("#" starts a comment line):
//   <ms> key <scan>   <ms> up <scan>   <ms> mouse <dx> <dy> <b>   <ms> joy <n> <x> <y> <b>
// Numbers are decimal or 0x hexadecimal. A line that is not one of these is
// reported ("Input script line %u ignored: <why>\n") into reports, or to stderr
// when reports is null, and skipped. The parse returns the number of lines
// skipped; the file reader the same, or -1 (reported) when the file cannot be read.
u32 HeadlessParseScript(const std::string &text, std::vector<HeadlessScriptEvent> *events,
                        std::vector<std::string> *reports);
i32 HeadlessReadScript(const char *path, std::vector<HeadlessScriptEvent> *events,
                       std::vector<std::string> *reports);

// Window messages as the window procedure would see them.
void HeadlessPostQuit();
void HeadlessPostKeyDown(u32 virtualKey);
void HeadlessSetActive(bool active);
// What the W* routines did to the main window.
std::string HeadlessWindowTitle();
bool HeadlessCursorShown();
// The report shown over the picture now ("" when none), and every report
// shown since the reset, in order.
std::string HeadlessReportShowing();
const std::vector<std::string> &HeadlessReportsShown();

// Failure injection.
enum HeadlessFailure : u32 {
    HF_PLATFORM_OPEN = 1,
    HF_TIMER = 2,
    HF_KEYBOARD = 4,
    HF_MOUSE = 8,
    HF_DISPLAY_MODE = 16,
    HF_NETWORK = 32,
};
void HeadlessFail(u32 failures);

// A blocking wait (for a key, for a report's answer) with nothing scripted calls
// this after a bounded number of empty reads; the default aborts with a message
// naming the wait. A handler may script input and return to let the wait go on.
typedef void (*HeadlessStarvedHandler)(const char *what);
void HeadlessSetStarvedHandler(HeadlessStarvedHandler handler);

// Display: a scripted mode list, surfaces with padded lines (width x bytes + 16)
// whose flip chains alternate two buffers, and a record of every presented frame
// and every palette handed over (the latest 512 to 1,024 frames and 128 to 256
// palettes: a long run drops the older half of a record that is full).
struct HeadlessMode {
    u16 width, height, bits;
    u32 redMask, greenMask, blueMask;
};
// The default list: 320x200x8, 640x480x8, 640x480x16 5-6-5, 640x480x16 5-5-5,
// 800x600x16, 800x600x32, 1024x768x16 5-5-5, 1024x768x32.
void HeadlessSetModes(const std::vector<HeadlessMode> &modes);
std::vector<HeadlessMode> HeadlessDefaultModes();
// Display devices the enumeration reports ("Headless display 0", ...): none by
// default, the display being used without a choice.
void HeadlessSetDisplayDevices(u32 count);
// The display device the display was last opened on: its place in that list,
// or -1 for the default driver.
i32 HeadlessDisplayDevice();
// Failure injection for the display (with HeadlessFail's bits).
enum : u32 {
    HF_SURFACE = 0x10000,      // surfaces cannot be made
    HF_SET_MODE = 0x20000,     // display modes cannot be set
    HF_PRIMARY = 0x40000,      // the windowed primary cannot be made
};

struct HeadlessFrame {
    u32 surface;  // id of the surface presented (1, 2, ... in order of creation)
    u32 buffer;   // which of its buffers was shown (0 or 1)
    bool flipped; // by a flip (else by a blit)
    u16 width, height, bits;
    u32 redMask, greenMask, blueMask;
    u32 crc;  // CRC-32 of the visible pixels, rows packed without padding
    std::vector<u8> pixels;   // the same bytes, when capture is on
    std::vector<u8> palette;  // with them, an 8-bit surface's 768 palette bytes in force
};
struct HeadlessPaletteRecord {
    u32 surface;
    std::vector<u8> rgb;  // 768 bytes, 8 bits per component, as handed over
};
const std::vector<HeadlessFrame> &HeadlessFrames();
const std::vector<HeadlessPaletteRecord> &HeadlessPalettes();
void HeadlessClearFrames();
// Frames (flips and blits) shown at most one per period of the virtual clock,
// which a frame that comes sooner moves on, as the SDL host paces a window's;
// 0 (as HeadlessReset leaves it) shows them as fast as they come.
void HeadlessPaceFrames(u32 microseconds);
// Keep each presented frame's pixels and palette (off by default; the CRC is
// always kept).
void HeadlessCapturePixels(bool on);
// Surfaces made and not yet released.
u32 HeadlessSurfaceCount();
// The windowed primary surface exists; its client size.
bool HeadlessPrimaryExists();
void HeadlessClientSize(u16 *width, u16 *height);
// Every live surface reports itself lost until restored (its pixels then cleared).
void HeadlessLoseSurfaces();
// Restores answer this status (a HostStatus) and leave the surfaces lost;
// HOST_OK (0) lets them work again.
void HeadlessFailRestore(u32 status);
// Fills received by surfaces (each a rectangle already cut to its surface).
u32 HeadlessFillCount();

// Scripted joysticks beyond position and four buttons: the first hat (hundredths
// of a degree, 0xFFFFFFFF centred), 32 buttons, force feedback and a product name.
// The first HeadlessSetJoystickCount joysticks are the attached game controllers.
void HeadlessSetJoystickDevice(i32 index, i32 x, i32 y, u32 hat, u32 buttons);
void HeadlessSetJoystickForceCapable(i32 index, bool capable);
void HeadlessSetJoystickName(i32 index, const std::string &name);
// The constant force a joystick was given: made with a gain, then played.
struct HeadlessForce {
    bool created = false;
    u32 gain = 0;
    u32 plays = 0;
    i32 dirX = 0, dirY = 0;
    u32 magnitude = 0;
    u32 duration = 0; // microseconds, 0 for unending
};
HeadlessForce HeadlessJoystickForce(i32 index);

// The sound device exists only when a test asks for it. Its mixer never runs by
// itself: a test renders the next frames (interleaved stereo at 22,050 Hz).
constexpr u32 HEADLESS_SOUND_RATE = 22050;
void HeadlessSetSoundAvailable(bool available);
std::vector<i16> HeadlessRenderSound(u32 frames);
// Every CD command string sent, in order.
const std::vector<std::string> &HeadlessCdCommands();
void HeadlessClearCdCommands();
// What the voices were told, in order, from the device's opening (up to a
// bound; the calls past it are not kept): a test clears it before the step it
// looks at.
enum HeadlessVoiceCall : u8 { VOICE_FREQUENCY, VOICE_VOLUME, VOICE_PAN, VOICE_PLAY, VOICE_STOP };
struct HeadlessVoiceEvent {
    u32 slot;
    HeadlessVoiceCall call;
    i32 value; // hertz, hundredths of a dB, pan, the looping flag; 0 for a stop
};
const std::vector<HeadlessVoiceEvent> &HeadlessVoiceLog();
void HeadlessClearVoiceLog();

// Choice dialogs: answers for the next ones, in order: a line (OK with that line
// selected), -1 (OK with none selected) or HEADLESS_CANCEL. A dialog with no
// answer left is cancelled. Each dialog shown is kept.
constexpr i32 HEADLESS_CANCEL = -2;
void HeadlessAnswerDialogs(const std::vector<i32> &answers);
struct HeadlessChoiceShown {
    std::string caption;
    std::string prompt;
    std::vector<std::string> lines;
};
const std::vector<HeadlessChoiceShown> &HeadlessDialogsShown();

// 3D devices: the list the enumeration reports in place of the GL device (fake
// caps, Z sets and formats; more than the table holds to try its limit). Every
// fake device still draws through the GL context. HeadlessReset goes back to
// the GL device; QEN_DEVICE=none lists no device at all.
struct HeadlessDevice {
    Device3D device;
    Device3DDesc software; // Flags 0: none
};
void HeadlessSetDevices(const std::vector<HeadlessDevice> &devices);
// Device failures to inject (DEVICE_FAIL_* of host.h); 0 for none.
void HeadlessFailDevice(u32 failures);
