// The file log ("files.log"): one entry per file opened while it is switched on.
#pragma once
#include "engine/core/qtypes.h"

// Appends the entry for one opening; written in the start directory through a
// stream of its own, so it never uses or reports on the engine's file handles.
void WriteFileLogEntry(const char *name, const char *mode);
void ResetFileLogState();
