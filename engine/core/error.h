// Errors, Printf and the diagnostic log switches.
#pragma once
#include "engine/core/qtypes.h"

enum : i16 { ERR_FATAL = 0, ERR_SERIOUS = 1, ERR_MINOR = 2 };
enum : i16 {
    EC_MEMORY = 1,
    EC_FILES = 2,
    EC_WINDOWS = 4,
    EC_SCANNING = 5,
    EC_TABLES = 7,
    EC_SYSTEM = 10,
};

i32 Error(i16 level, i16 code, const char *format, ...);
i32 ErrorMessage(const char *message, const char *extra, i16 level, i16 code);
i32 Printf(const char *format, ...);

u32 ErrorLogOn();
u32 ErrorLogOff();
u32 MallocLogOn();
u32 MallocLogOff();
u32 FileLogOn();
u32 FileLogOff();

extern char ErrorLogName[64];

// Per-run state of the reporter, reset by SetDefaults.
void ResetErrorState();
u16 ErrorLogWasStarted();
i16 MinorErrors();
u16 ConsoleIsSilenced();

// Waits for a key the way reports do (key ring with the platform keyboard,
// the console otherwise) and returns the scan code.
u8 ReportWaitKey();

// Changes to the start directory for a log write and back afterwards.
struct LogDirectory {
    char saved[256];
    bool changed;
};
void EnterStartDirectory(LogDirectory *dir);
void LeaveStartDirectory(LogDirectory *dir);
