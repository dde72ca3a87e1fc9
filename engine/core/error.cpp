// Error reports at three levels, Printf, and the error log they append to.
//
// The log is opened, written piece by piece and closed inside every call so that
// a report is on disk even if the process dies right after it. It goes through
// its own stream rather than the 16 engine handles: a full handle table or an
// unwritable start directory must not turn a report into another report.
#include "engine/core/error.h"
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "engine/core/config.h"
#include "engine/core/file_log.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/core/timer.h"
#include "platform/host/host_fs.h"
#include "platform/platform.h"

char ErrorLogName[64] = "error.log";

namespace {

struct ReporterState {
    u16 logStarted;     // header written in this run
    i16 minorCount;     // minor reports since the last question
    u16 silenced;       // console silenced by the user
    u16 printfBusy;     // Printf re-entry guard
    FILE *log;          // open only inside one report
};
ReporterState R;

// Each formatted piece is built here; a longer %s text is written whole instead.
constexpr u32 PIECE_BYTES = 256;
// A report that waits for a key is also shown in the window, this much of it.
constexpr u32 SHOWN_BYTES = 1024;

// The text of one report as it is written, kept for the window.
struct Collected {
    char text[SHOWN_BYTES];
    u32 length;
};

void OpenLog() {
    R.log = nullptr;
    if (!(SystemFlags & SF_ERROR_LOG)) return;
    LogDirectory dir;
    EnterStartDirectory(&dir);
    WriteFileLogEntry(ErrorLogName, "at");
    R.log = HostFopen(ErrorLogName, "at");
    if (!R.log) {
        // Report it once, to the console only, and stop trying.
        SystemFlags &= ~SF_ERROR_LOG;
        WConsolePrint("Can't open the error log. Logging switched off.\n");
    } else if (!R.logStarted) {
        R.logStarted = 1;
        time_t now = time(nullptr);
        char stamp[64] = "";
        ctime_r(&now, stamp);
        fputs("\n; Error log file generated on ", R.log);
        fputs(stamp, R.log);
        fputs("\n", R.log);
        fflush(R.log);
    }
    LeaveStartDirectory(&dir);
}

void CloseLog() {
    if (R.log) fclose(R.log);
    R.log = nullptr;
}

void WritePiece(const char *piece, Collected *collected) {
    if (!*piece) return;
    for (const char *c = piece; *c && collected->length + 1 < SHOWN_BYTES; ++c)
        collected->text[collected->length++] = *c;
    collected->text[collected->length] = 0;
    if (R.log) {
        fputs(piece, R.log);
        fflush(R.log);
    }
    if (!R.silenced) WConsolePrint(piece);
}

// A wait for the user's key with the report shown in the window meanwhile: a
// player in front of the window must see why the game stands still.
u8 WaitShowing(const Collected *collected, const char *ask, u8 (*wait)()) {
    char shown[SHOWN_BYTES + 96];
    const bool ended = collected->length && collected->text[collected->length - 1] == '\n';
    snprintf(shown, sizeof shown, "%s%s%s", collected->text, ended ? "" : "\n", ask);
    WShowReport(shown);
    const u8 key = wait();
    WShowReport(nullptr);
    return key;
}

u8 ReportKey();

u8 WaitForAnyKey() {
    return (u8)WaitForKey(0);
}

// Walks the format one character or conversion at a time. Returns false when a
// q conversion asked to quit (Error only).
bool Format(const char *format, va_list args, bool allowQuit, Collected *collected) {
    char piece[PIECE_BYTES];
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            piece[0] = *p;
            piece[1] = 0;
            WritePiece(piece, collected);
            continue;
        }
        char c = *++p;
        switch (c) {
        case 0:  // a trailing % prints itself
            WritePiece("%", collected);
            return true;
        case 'd':
            snprintf(piece, sizeof piece, "%d", va_arg(args, int));
            WritePiece(piece, collected);
            break;
        case 'u':
            snprintf(piece, sizeof piece, "%u", va_arg(args, unsigned));
            WritePiece(piece, collected);
            break;
        case 'c':
            piece[0] = (char)va_arg(args, int);
            piece[1] = 0;
            WritePiece(piece, collected);
            break;
        case 'f':
            snprintf(piece, sizeof piece, "%f", va_arg(args, double));
            WritePiece(piece, collected);
            break;
        case 'x':
            snprintf(piece, sizeof piece, "%x", va_arg(args, unsigned));
            WritePiece(piece, collected);
            break;
        case 'p':
            snprintf(piece, sizeof piece, "%" PRIxPTR, (uintptr_t)va_arg(args, void *));
            WritePiece(piece, collected);
            break;
        case 's': {
            const char *s = va_arg(args, const char *);
            WritePiece(s ? s : "(null)", collected);
            break;
        }
        case 'w':
            if (!R.silenced) WConsolePrint("Press a key to continue.\n");
            WaitShowing(collected, "Press a key to continue.", ReportWaitKey);
            break;
        case 'q':
            if (allowQuit) return false;
            break;
        default:  // unknown conversions print their letter ("%%" gives "%")
            piece[0] = c;
            piece[1] = 0;
            WritePiece(piece, collected);
            break;
        }
    }
    return true;
}

// Waits for a key the way level 0 and 1 reports do and returns its scan code.
u8 ReportKey() {
    if (SystemFlags & SF_KEYBOARD) {
        while (KeyRingTail == KeyRingHead) WReadKeyBuffer(KeyRing, &KeyRingTail, &KeyRingHead);
        return (u8)GetKey();
    }
    return ConsoleCharToScan(WConsoleReadChar());
}

[[noreturn]] void Quit(i16 code) {
    CloseLog();
    if (SystemFlags & SF_TIMER) {
        WCloseTimer();
        SystemFlags &= ~SF_TIMER;
    }
    if (StartDirectory[0]) HostChdir(StartDirectory);
    WCloseSystem();
    // Status 0 would tell the shell that a fatal report was a success.
    exit(code ? code : 1);
}

} // namespace

void ResetErrorState() {
    R.logStarted = 0;
    R.minorCount = 0;
    R.silenced = 0;
    R.printfBusy = 0;
}

u16 ErrorLogWasStarted() { return R.logStarted; }
i16 MinorErrors() { return R.minorCount; }
u16 ConsoleIsSilenced() { return R.silenced; }

u8 ReportWaitKey() {
    if (SystemFlags & SF_KEYBOARD) {
        if (KeyRingTail == KeyRingHead) return (u8)WaitForKey(0);
        return (u8)GetKey();
    }
    return ConsoleCharToScan(WConsoleReadChar());
}

void EnterStartDirectory(LogDirectory *dir) {
    dir->changed = false;
    dir->saved[0] = 0;
    if (!StartDirectory[0]) return;
    if (!WGetCurrentDirectory(dir->saved)) return;
    dir->changed = HostChdir(StartDirectory) == 0;
}

void LeaveStartDirectory(LogDirectory *dir) {
    if (dir->changed) HostChdir(dir->saved);
    dir->changed = false;
}

i32 Error(i16 level, i16 code, const char *format, ...) {
    if (level > Warnings) return 0;
    FILE *outer = R.log;  // reports may nest (a report made while waiting for a key)
    OpenLog();
    Collected collected;
    collected.length = 0;
    collected.text[0] = 0;
    va_list args;
    va_start(args, format);
    bool goOn = Format(format, args, true, &collected);
    va_end(args);
    if (!goOn) Quit(code);

    if (level == ERR_FATAL) {
        if (Console) WaitShowing(&collected, "Press a key to end the program.", ReportKey);
        Quit(code);
    }
    if (level == ERR_SERIOUS) {
        if (WaitShowing(&collected, "Press a key to go on, or Q to quit.", ReportKey) == SC_Q)
            Quit(code);
        CloseLog();
        R.log = outer;
        return 0;
    }
    if (level == ERR_MINOR && !R.silenced) {
        ++R.minorCount;
        if (MinorCount != -1 && R.minorCount > MinorCount) {
            WConsolePrint("Ignore further minor errors?\n");
            if (WaitShowing(&collected, "Ignore further minor errors? Y for yes.", WaitForAnyKey) == SC_Y)
                R.silenced = 1;
            else
                R.minorCount = 0;
        }
    }
    CloseLog();
    R.log = outer;
    return 0;
}

i32 ErrorMessage(const char *message, const char *extra, i16 level, i16 code) {
    return Error(level, code, "Error : %s %s\n", message, extra);
}

i32 Printf(const char *format, ...) {
    if (R.printfBusy) return -1;
    R.printfBusy = 1;
    OpenLog();
    Collected collected;
    collected.length = 0;
    collected.text[0] = 0;
    va_list args;
    va_start(args, format);
    Format(format, args, false, &collected);
    va_end(args);
    CloseLog();
    R.printfBusy = 0;
    return 0;
}

u32 ErrorLogOn() { return SystemFlags |= SF_ERROR_LOG; }
u32 ErrorLogOff() { return SystemFlags &= ~SF_ERROR_LOG; }
u32 MallocLogOn() { return SystemFlags |= SF_MALLOC_LOG; }
u32 MallocLogOff() { return SystemFlags &= ~SF_MALLOC_LOG; }
u32 FileLogOn() { return SystemFlags |= SF_FILE_LOG; }
u32 FileLogOff() { return SystemFlags &= ~SF_FILE_LOG; }
