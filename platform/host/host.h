// The host interface: one table of primitive operating-system operations under the
// W* routines, filled by each backend (headless, and SDL2 for a real window).
//
// The W* routines hold every decision (what to print, what to retry, what a
// result means); a backend only performs the primitive and reports a status. New
// services (surfaces, sound voices, CD, dialogs, the network transport) are added
// as further members at the end of the table.
#pragma once
#include "engine/core/qtypes.h"

enum HostStatus : i32 {
    HOST_OK = 0,
    HOST_STILL_DRAWING,
    HOST_SURFACE_LOST,
    HOST_NOT_ACQUIRED,
    HOST_BUFFER_TOO_SMALL,
    HOST_UNAVAILABLE,
    HOST_FAILED,
};

// Messages of the main window as the message pump takes them.
enum HostMessageKind : u32 {
    HM_NONE = 0,
    HM_QUIT,     // the pump is asked to stop
    HM_ACTIVATE, // value: non-zero when the program became the active application
    HM_KEYDOWN,  // value: virtual-key code of any key pressed (upper-case letters and
                 // digits are their ASCII codes)
    HM_DESTROY,  // the user closed the window
};

struct HostMessage {
    u32 kind;
    u32 value;
};

// One buffered keyboard event: set-1 scan code (extended keys + 0x80).
struct HostKeyEvent {
    u8 scan;
    u8 pressed;
};

typedef void (*HostTimerRoutine)();

// A display mode as the display device lists it.
struct HostDisplayMode {
    u16 width, height, bits;
    u32 redMask, greenMask, blueMask;
};

// A surface to make: size, depth, pixel format (masks 0 for 8-bit palettised)
// and 1 buffer (off-screen) or 2 (a front and a back buffer that flip).
struct HostSurfaceDesc {
    u16 width, height, bits;
    u32 redMask, greenMask, blueMask;
    u32 buffers;
};
// Opaque: each backend keeps its own record behind it.
struct HostSurface;
enum HostBuffer : u32 { HOST_FRONT = 0, HOST_BACK = 1 };

// One game controller of the input-device list.
struct HostController {
    char instanceName[128];
    char productName[128];
    u32 hasForce; // 1 when it can play a constant force
};

// A game controller's state: axes 0..65535 (centre 32768), the first hat in
// hundredths of a degree clockwise from up (0xFFFFFFFF centred), buttons 0..31.
struct HostControllerState {
    i32 x, y;
    u32 hat;
    u32 buttons;
};

// PCM samples as a sound file holds them: 1 or 2 channels, 8 (unsigned) or 16
// (signed) bits, little-endian, interleaved.
struct HostSoundFormat {
    u16 channels;
    u16 bits;
    u32 rate;
};

// A modal choice list: OK answers the selected line (-1 when none), Cancel or
// closing the dialog answers HOST_FAILED.
struct HostChoice {
    const char *caption;
    const char *prompt;
    const char *const *lines;
    u32 count;
};

// The 3D device as the host offers it: its description holds what the device
// choice reads. Caps and depth sets are this layer's own bit numbers.
enum : u32 {
    DEV_TEXTURE_SYSTEM_MEMORY = 1, // texture-memory caps
    DEV_TEXTURE_NONLOCAL_MEMORY = 2,
    RASTER_SUBPIXEL = 1, // raster caps
    RASTER_FOG_VERTEX = 2,
    RASTER_DITHER = 4,
    RASTER_FOG_TABLE = 8,
    RASTER_ZTEST = 16,
    BLEND_ZERO = 1, // blend caps
    BLEND_ONE = 2,
    BLEND_SRC_COLOUR = 4,
    BLEND_INV_SRC_COLOUR = 8,
    BLEND_SRC_ALPHA = 16,
    BLEND_INV_SRC_ALPHA = 32,
    BLEND_DEST_COLOUR = 64,
    DEPTH_8 = 1, // render-depth and Z-depth sets
    DEPTH_16 = 2,
    DEPTH_24 = 4,
    DEPTH_32 = 8,
    COLOUR_MODEL_RGB = 2,
    DESC_BUFFER_SIZE = 1, // the description's buffer size holds
};
// A texture pixel format: bits and masks; palettised formats have no masks.
struct HostTextureFormat {
    u16 Bits;
    u16 Palettised;
    u32 RedMask, GreenMask, BlueMask, AlphaMask;
};
constexpr u32 DEVICE_FORMATS = 12;
struct Device3DDesc {
    u32 Flags; // 0: no description of this kind
    u32 TextureMemoryCaps;
    u32 RasterCaps;
    u32 DestBlendCaps;
    u32 RenderDepths;
    u32 ZDepths;
    u32 BufferSize;
    u32 BufferSizeFlag; // DESC_BUFFER_SIZE when BufferSize is given
    u32 VertexCapacity; // 0: the default
    u32 ColourModel;
    u32 TextureSizeLimit; // widest and highest texture; 0: the device's own
    u32 FormatCount;
    HostTextureFormat Formats[DEVICE_FORMATS];
};
struct Device3D {
    u8 Id[16];
    char Name[64];
    char Description[128];
    Device3DDesc Desc; // the hardware description, else the software one
    u32 Hardware;
};

// The main window's class name. A desktop may take it when the display is
// first reached, which can be before the window is made (choosing the host).
constexpr char HOST_WINDOW_CLASS[] = "QExample1";

struct HostDriver {
    const char *name;

    // Clock and periodic timer. The timer routine may run on another thread.
    u64 (*clockMicroseconds)();
    HostStatus (*timerStart)(u32 periodMicroseconds, HostTimerRoutine routine);
    void (*timerStop)();
    // One step of a busy wait; lets time pass on a host whose clock is virtual.
    void (*idle)();

    // Debug console.
    HostStatus (*consoleOpen)();
    void (*consoleClose)();
    void (*consoleWrite)(const char *text);
    i32 (*consoleReadChar)(); // -1 at the end of input
    i32 (*consoleCharWaiting)();

    // Main window and its messages.
    HostStatus (*windowCreate)(const char *className, const char *title);
    HostStatus (*windowSetTitle)(const char *text);
    void (*windowShow)(i32 show);
    void (*windowShowCursor)(i32 show);
    HostStatus (*messageBox)(const char *text, const char *caption);
    i32 (*messagePoll)(HostMessage *message); // 1 when one was taken
    void (*messagePost)(HostMessage message);

    // Display device: opened on one of the display devices listed below (their
    // index; -1 the default one, the display the desktop starts on).
    HostStatus (*displayOpen)(i32 device);
    void (*displayClose)();
    HostStatus (*desktopMode)(u16 *width, u16 *height, u16 *bits);
    HostStatus (*waitVerticalBlank)();

    // Input devices. Keyboard and mouse work only while acquired.
    HostStatus (*keyboardOpen)();
    HostStatus (*keyboardAcquire)();
    void (*keyboardClose)();
    HostStatus (*keyboardRead)(HostKeyEvent *events, u32 capacity, u32 *count);
    HostStatus (*keyboardState)(u8 *state256);
    HostStatus (*mouseOpen)();
    HostStatus (*mouseAcquire)();
    void (*mouseClose)();
    HostStatus (*mouseRead)(i32 *dx, i32 *dy, u32 *buttons);
    u32 (*joystickCount)();
    // buttons: bit 0..3 for buttons 1..4
    HostStatus (*joystickRead)(u32 index, i32 *x, i32 *y, u32 *buttons);

    // Sound device: the voices and the CD music below play on it.
    HostStatus (*soundOpen)();
    void (*soundClose)();

    // Network transport: made when the network opens (the pool lives above).
    HostStatus (*networkOpen)();
    void (*networkClose)();

    // Display devices, listed before the display is opened, and the modes of
    // the display opened. The mode in force is what desktopMode reports.
    u32 (*displayDeviceCount)();
    HostStatus (*displayDeviceName)(u32 index, char *name, u32 nameSize, char *description,
                                    u32 descriptionSize);
    u32 (*displayModeCount)();
    HostStatus (*displayModeGet)(u32 index, HostDisplayMode *mode);
    HostStatus (*displaySetMode)(u16 width, u16 height, u16 bits);  // full screen
    HostStatus (*displayRestoreMode)();                            // the start mode again
    // Windowed operation: the primary surface frames are blitted onto, with the
    // main window's client area sized to it; release answers the references left.
    HostStatus (*primaryCreate)(u16 clientWidth, u16 clientHeight);
    u32 (*primaryRelease)();

    // Pixel surfaces: one buffer, or a flip chain of a front and a back buffer.
    HostStatus (*surfaceCreate)(const HostSurfaceDesc *desc, HostSurface **surface);
    u32 (*surfaceRelease)(HostSurface *surface);  // references left
    HostStatus (*surfaceLock)(HostSurface *surface, u32 buffer, u8 **pixels, u32 *pitch);
    HostStatus (*surfaceUnlock)(HostSurface *surface, u32 buffer);
    HostStatus (*surfaceFlip)(HostSurface *surface);  // shows the back buffer
    HostStatus (*surfaceBlit)(HostSurface *surface, u16 width, u16 height);  // onto the primary
    // x1, y1 exclusive; the rectangle lies inside the surface.
    HostStatus (*surfaceFill)(HostSurface *surface, u32 buffer, i32 x0, i32 y0, i32 x1, i32 y1,
                              u32 colour);
    HostStatus (*surfaceSetPalette)(HostSurface *surface, const u8 *rgb768);  // 8-bit entries
    HostStatus (*surfaceIsLost)(HostSurface *surface);  // HOST_SURFACE_LOST or HOST_OK
    HostStatus (*surfaceRestore)(HostSurface *surface);

    // Game controllers: the attached ones listed (at most capacity), opened by
    // their list index; force feedback is one constant force per controller.
    u32 (*controllerList)(HostController *list, u32 capacity);
    HostStatus (*controllerOpen)(u32 index);
    void (*controllerClose)(u32 index);
    HostStatus (*controllerRead)(u32 index, HostControllerState *state);
    // gain and magnitude 0..10000; direction components -100..100; duration in
    // microseconds, 0 for as long as it is not stopped.
    HostStatus (*forceCreate)(u32 index, u32 gain);
    HostStatus (*forcePlay)(u32 index, i32 dirX, i32 dirY, u32 magnitude, u32 duration);
    void (*forceFree)(u32 index);

    // Sound voices, one per sound slot, mixed by the sound device. The setters
    // may be called from the timer thread. Volume in hundredths of a decibel
    // (0 full, -10000 silent), pan -10000 (left) .. 10000 (right), frequency in
    // samples per second (0: the sample's own).
    HostStatus (*voiceCreate)(u32 slot, const HostSoundFormat *format, const u8 *data, u32 length);
    void (*voiceRelease)(u32 slot);
    void (*voiceSetFrequency)(u32 slot, u32 frequency);
    void (*voiceSetVolume)(u32 slot, i32 volume);
    void (*voiceSetPan)(u32 slot, i32 pan);
    void (*voicePlay)(u32 slot, i32 restart, i32 looping);
    void (*voiceStop)(u32 slot);
    i32 (*voicePlaying)(u32 slot);

    // CD audio: one command string as the multimedia command interpreter takes
    // it ("play cdaudio from 4 to 5"); the answer text (for status commands) goes
    // into answer. 0, or an error code.
    u32 (*cdCommand)(const char *command, char *answer, u32 answerSize);

    // Dialogs.
    HostStatus (*chooseFromList)(const HostChoice *choice, i32 *selected);

    // Further periodic timers beside the first, named by the id handed back;
    // removing one returns once its routine has run for the last time.
    HostStatus (*timerAdd)(u32 periodMicroseconds, HostTimerRoutine routine, u32 *id);
    void (*timerRemove)(u32 id);

    // 3D devices: those offered, with their hardware and software descriptions
    // (Flags 0 for none); at most capacity are written, all are counted.
    u32 (*deviceList)(Device3D *list, Device3DDesc *software, u32 capacity);
    // The one GL 3.3 core context of the process: made once and kept to the end.
    HostStatus (*glMake)();
    HostStatus (*glMakeCurrent)();
    void *(*glProcAddress)(const char *name);
    void (*glRelease)();
    // Device failures a test injected (DEVICE_FAIL_* bits); 0 on a real host.
    u32 (*deviceFailures)();

    // A report that waits for the user's key, shown over the picture in the
    // main window until it is taken away (null or empty text).
    void (*reportShow)(const char *text);
};
enum : u32 {
    DEVICE_FAIL_CONTEXT = 1,
    DEVICE_FAIL_LOCK = 2,
    DEVICE_FAIL_EXECUTE_DATA = 4,
    DEVICE_FAIL_TEXTURE = 8,
};

// The backend chosen by the environment variable QEN_HOST ("headless" or
// "sdl"); without it SDL when a display is set and reachable, else headless.
HostDriver *CurrentHost();
// Chooses again from the environment at the next CurrentHost() call.
void HostForgetSelection();

// The headless backend's table.
HostDriver *HeadlessDriver();
