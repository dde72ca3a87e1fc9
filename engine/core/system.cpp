// System open and close: brings the engine up in a fixed order and takes it down
// again, repairing (with a report for each) whatever the program left open.
#include "engine/core/system.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "engine/core/config.h"
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "engine/core/load_callback.h"
#include "engine/core/paths.h"
#include "engine/core/qmalloc.h"
#include "engine/core/random.h"
#include "engine/core/timer.h"
#include "engine/core/trig.h"
#include "engine/display2d/bitmap_group.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/font.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/port.h"
#include "engine/display2d/primitives.h"
#include "engine/display2d/mouse.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/window.h"
#include "platform/host/host_fs.h"
#include "platform/platform.h"
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// Opens the engine's layers in a fixed order, builds the shared colour and fill tables, and takes
// it all down again. SystemFlags carries the state between the steps: its open bit is set last and
// guards against a second open. The allocator tables come before the first block and go after the
// last one, so that only blocks nobody released are reported. Other layers can register a close
// routine, which CloseSystem calls if they are still open.
u32 SystemFlags;
char StartDirectory[256];
i32 ProcessorClass;
char ProcessorName[16];
u32 ByteFill32[256];
i32 ByteFill16[256];
u16 ColourTableRed[32][256];
u16 ColourTableGreen[64][256];
u16 ColourTableBlue[32][256];
u8 *ComponentScaleTable;
u8 PlanarPalette[3][256];
u32 PaletteGeneration;
u32 TaggedFileKey;
u8 *VesaBuffer;
u8 *ColourPaletteBlock;
u8 *FadePaletteBlock;

namespace {

constexpr u32 MAXLIBRARIES = 16;

struct Library {
    // A null routine marks the entry as free.
    LibraryCloseRoutine close;
    char name[32];
    u16 argument;
};

struct SystemState {
    Library libraries[MAXLIBRARIES];
    void *scratch;
    bool stampWritten;  // the size stamp is written once per run
};
SystemState S;

// The key of tagged files of the second kind. The game stores this same value
// after its system open, so every program reads the one data set.
constexpr u32 TAGGED_FILE_KEY = 0x3B9D1;

// The built-in default palette, 6-bit components: a 6x6x6 colour cube followed
// by a 40-step grey ramp, so index 0 is black and index 255 white.
void DefaultPaletteEntry(u32 index, u8 *r, u8 *g, u8 *b) {
    // Red changes slowest and blue fastest: index 100 has the cube steps 2, 4, 4 and gives 25, 50,
    // 50. The ramp runs from 0 at index 216 to 63 at 255.
    if (index < 216) {
        *r = (u8)(index / 36 * 63 / 5);
        *g = (u8)(index / 6 % 6 * 63 / 5);
        *b = (u8)(index % 6 * 63 / 5);
    } else {
        *r = *g = *b = (u8)((index - 216) * 63 / 39);
    }
}

void FillColourTables() {
    for (u32 i = 0; i < 256; ++i) {
        // Each table scales a component by i/256 and leaves it in its 5:6:5 position, so three
        // lookups combine into a pixel. The shift rounds down: red 31 at scale 255 gives 30.
        for (u32 r = 0; r < 32; ++r) ColourTableRed[r][i] = (u16)(((r * i) >> 8) << 11);
        for (u32 g = 0; g < 64; ++g) ColourTableGreen[g][i] = (u16)(((g * i) >> 8) << 5);
        for (u32 b = 0; b < 32; ++b) ColourTableBlue[b][i] = (u16)((b * i) >> 8);
    }
    // Halving takes six-bit red and blue to five bits, 63 to 31, while green keeps its six.
    bool halve = (SystemFlags & SF_RGB565) != 0;
    for (u32 i = 0; i < 256; ++i) {
        u8 r, g, b;
        DefaultPaletteEntry(i, &r, &g, &b);
        PlanarPalette[0][i] = halve ? r >> 1 : r;
        PlanarPalette[1][i] = g;
        PlanarPalette[2][i] = halve ? b >> 1 : b;
    }
    ++PaletteGeneration;
}

void FillByteTables() {
    for (u32 b = 0; b < 256; ++b) {
        ByteFill32[b] = b * 0x01010101u;
        // The 16-bit pattern is sign-extended: byte 0x80 becomes 0x8080 and is stored as -32640.
        ByteFill16[b] = (i32)(i16)(u16)(b * 0x0101u);
    }
}

void OpenComponentScaleTable() {
    ComponentScaleTable = (u8 *)QMalloc(256 * 256, "Memory for true colour table..");
    if (!ComponentScaleTable) return;
    // The row is one factor and the column the other. Dividing by 256 rounds down, so 255 by 255
    // gives 254.
    for (u32 i = 0; i < 256; ++i)
        for (u32 j = 0; j < 256; ++j) ComponentScaleTable[i * 256 + j] = (u8)((i * j) >> 8);
}

void WriteSizeStamp() {
    // The file log bit is held off during the search and then put back as it was.
    u32 fileLog = SystemFlags & SF_FILE_LOG;
    SystemFlags &= ~SF_FILE_LOG;
    const char *first = FindFile("*.c");
    if (first) {
        // The name is copied because EncodeSizeStamp carries on with the same search.
        char name[256];
        snprintf(name, sizeof name, "%s", first);
        char line[80];
        if (EncodeSizeStamp(name, line) == 0) {
            FILE *log = HostFopen(ErrorLogName, "ab");
            if (log) {
                fputs(line, log);
                fclose(log);
            }
        }
    }
    SystemFlags |= fileLog;
    // Set even when no file was found or the log did not open, so OpenSystem does not try again.
    S.stampWritten = true;
}

// Releases what an open that failed at the platform had already made.
void UndoOpen() {
    CloseAllPorts();
    // The scratch block goes before the leak reports so that it is not reported as left over; the
    // reports also free the allocator tables.
    QFree(S.scratch);
    S.scratch = nullptr;
    ReportLMallocLeaks();
    ReportQMallocLeaks();
}

} // namespace

i32 DetectProcessor() {
    static const char *const NAMES[5] = {"8086", "286", "386", "486", "Pentium"};
    i32 family = 6;  // hosts without CPUID report a fixed modern class
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax, ebx, ecx, edx;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        // The family is in bits 8 to 11; only the value 15 has the extended family from bits 20 to
        // 27 added.
        family = (i32)((eax >> 8) & 0xF);
        if (family == 0xF) family += (i32)((eax >> 20) & 0xFF);
    }
#endif
    // Family 4 gives class 3, "486", and family 5 class 4, "Pentium". Family 6 gives class 5,
    // which is past the names and is written as "686".
    ProcessorClass = family == 5 ? 4 : family - 1;
    if (ProcessorClass >= 0 && ProcessorClass <= 4)
        snprintf(ProcessorName, sizeof ProcessorName, "%s", NAMES[ProcessorClass]);
    else
        snprintf(ProcessorName, sizeof ProcessorName, "%d86", ProcessorClass + 1);
    return ProcessorClass;
}

i16 RegisterLibrary(LibraryCloseRoutine close, const char *name, u16 argument) {
    // Filling from the top while CloseSystem walks upward closes the latest registration first, as
    // long as no freed entry has been reused. With all 16 entries taken the answer is -1.
    for (i32 slot = MAXLIBRARIES - 1; slot >= 0; --slot) {
        Library &lib = S.libraries[slot];
        if (lib.close) continue;
        lib.close = close;
        snprintf(lib.name, sizeof lib.name, "%s", name ? name : "");
        lib.argument = argument;
        return 0;
    }
    return -1;
}

// Clears every entry with this routine, whatever its argument; an unknown routine changes nothing.
void UnregisterLibrary(LibraryCloseRoutine close) {
    for (Library &lib : S.libraries)
        if (lib.close == close) lib = Library{};
}

i16 ClearLibraryTable() {
    for (Library &lib : S.libraries) lib = Library{};
    return 0;
}

u32 ComputeTaggedFileKey() {
    return TAGGED_FILE_KEY;
}

i32 OpenSystem(u32 flags) {
    if (flags & OS_SOFTWARE_3D) SystemFlags |= SF_SOFTWARE_3D;
    if (SystemFlags & SF_SYSTEM_OPEN) {
        ErrorMessage("Trying to open system when already open.", "", 1, 10);
        return -1;
    }
    SetDefaults();
    // The 16-bit layout wins here when both colour flags are given.
    if (flags & OS_RGB565) {
        ColRMask = 0xF800, ColGMask = 0x07E0, ColBMask = 0x001F, ColAMask = 0;
        ColBits = 16, ColABits = 0;
    } else if (flags & OS_RGB32) {
        ColRMask = 0xFF0000, ColGMask = 0xFF00, ColBMask = 0xFF, ColAMask = 0xFF000000;
        ColBits = 32, ColABits = 8;
    }
    DetectProcessor();
    // Both tables must exist before the scratch block below, the first QMalloc of the open.
    OpenQMallocTables();
    OpenLMallocTables();
    S.scratch = QMalloc(256, "Memory for scratch LRam.");
    TaggedFileKey = ComputeTaggedFileKey();
    ClearFileTable();
    ClearFileLoadHook();
    ClearLibraryTable();
    OpenPortList();

    // The configuration is read before the platform opens, so that the windowed and console bits
    // are already set by then.
    ReadSystemConfig("config.dat");
    if (Windowed) SystemFlags |= SF_WINDOWED;
    if (Console) SystemFlags |= SF_CONSOLE;

    // Zero means failure here, unlike WOpenMouse below, where zero means success. Only what has
    // been made up to this point is undone.
    if (WOpenSystem() == 0) {
        WCloseSystem();
        UndoOpen();
        return -1;
    }
    WOpenNetwork();

    // The environment variable both names the error log and switches it on. A name that fills the
    // buffer is cut to leave room for the terminator.
    if (const char *name = getenv("errorfile")) {
        if (strlen(name) >= sizeof ErrorLogName)
            ErrorMessage("Error log name too long. Cut to fit : ", name, 2, 7);
        snprintf(ErrorLogName, sizeof ErrorLogName, "%s", name);
        SystemFlags |= SF_ERROR_LOG;
    }

    VesaBuffer = (u8 *)QMalloc(262, "Memory for Vesa buffer.");
    ColourPaletteBlock = (u8 *)QMalloc(768, "Memory for colour palette.");
    FadePaletteBlock = (u8 *)QMalloc(768, "Memory for fade palette.");
    NoteStartScreenMode();
    ClearWindowTable();
    OpenScreenModes();
    FillByteTables();

    if (!(flags & OS_NO_KEYBOARD)) OpenKeyboard();
    if (WOpenMouse() == 0) {
        MouseX = MouseY = 0;
        SystemFlags |= SF_MOUSE;
    } else {
        SystemFlags &= ~SF_MOUSE;
    }
    WOpenJoysticks();

    OpenSineTable();
    ClearPaletteTables();
    FillColourTables();

    ClearTimerHooks();
    if (!(flags & OS_NO_TIMER)) OpenTimer(70);

    OpenBitmapTables();
    InitBitmapGroups();
    CurrentFontId = NO_HANDLE;
    SelectDrawPrimitives(1);
    SetLoadCallback(nullptr);

    SeedRandomNumber(DefaultRandomSeed());

    // An empty text tells CloseSystem not to change directory.
    if (!(flags & OS_NO_START_DIR))
        WGetCurrentDirectory(StartDirectory);
    else
        StartDirectory[0] = 0;

    if (flags & OS_RGB32) OpenComponentScaleTable();
    if (flags & (OS_RGB565 | OS_RGB32)) SystemFlags |= SF_RGB_COLOURS;
    if (flags & OS_RGB565)
        SystemFlags |= SF_RGB565;
    else
        SystemFlags &= ~SF_RGB565;

    if (!S.stampWritten) WriteSizeStamp();
    // Set only after every step, so an open that failed at the platform can be tried again.
    SystemFlags |= SF_SYSTEM_OPEN;
    return 0;
}

i32 CloseSystem() {
    if (StartDirectory[0]) SetDirectory(StartDirectory);

    // Registered layers close first: their close routines still need the
    // windows, bitmaps and ports released below.
    for (Library &lib : S.libraries) {
        if (!lib.close) continue;
        ErrorMessage(lib.name, "library left open. Closing it now.", 1, 7);
        // The entry is copied and cleared before the call, so a routine that unregisters itself
        // finds nothing left to remove.
        LibraryCloseRoutine close = lib.close;
        u16 argument = lib.argument;
        lib = Library{};
        close(argument);
    }

    // The table exists only after an open with OS_RGB32, and QFree would report a null pointer.
    if (ComponentScaleTable) QFree(ComponentScaleTable);
    ComponentScaleTable = nullptr;
    CloseScreenModes();
    CloseAllWindows();
    // Groups close before the table: their pictures go before the blocks holding them.
    CloseAllBitmapGroups();
    CloseBitmapTables();
    CloseAllPorts();
    WCloseJoysticks();

    QFree(VesaBuffer);
    QFree(ColourPaletteBlock);
    QFree(FadePaletteBlock);
    VesaBuffer = ColourPaletteBlock = FadePaletteBlock = nullptr;
    CloseSineTable();
    ReleasePaletteTables();

    WCloseNetwork();
    CloseFileLoadHook();
    CloseAllFiles();

    QFree(S.scratch);
    S.scratch = nullptr;
    // By now the engine's own blocks must be released, or they would be reported as leaks. No
    // QFree may follow, since these calls also free the tables it looks in.
    ReportLMallocLeaks();
    ReportQMallocLeaks();

    SystemFlags &= ~SF_KEYBOARD;
    if (SystemFlags & SF_TIMER) {
        WCloseTimer();
        SystemFlags &= ~SF_TIMER;
    }
    SystemFlags &= ~SF_SYSTEM_OPEN;

    Printf("Closing down\n");
    WFreeTextureStaging();
    WCloseSystem();
    Printf("Closing down - done..\n");
    return 0;
}

i16 SourceSizeStamp() {
    WriteSizeStamp();
    return 0;
}

// Needs a FindFile search already started, with firstName as its first result, and runs that
// search to its end. out must hold 65 bytes. The size total is kept in 32 bits and wraps beyond
// that.
i16 EncodeSizeStamp(const char *firstName, char *out) {
    if (!firstName) return -1;
    u32 total = FileSize(firstName);
    while (const char *next = FindFile(nullptr)) total += FileSize(next);
    u32 now = (u32)time(nullptr);
    // Bits are written lowest first, a space for 1 and a tab for 0: a total of 5 begins space,
    // tab, space, followed by 29 tabs. The time follows in the same form.
    for (u32 bit = 0; bit < 32; ++bit) out[bit] = (total >> bit) & 1 ? ' ' : '\t';
    for (u32 bit = 0; bit < 32; ++bit) out[32 + bit] = (now >> bit) & 1 ? ' ' : '\t';
    out[64] = 0;
    return 0;
}
