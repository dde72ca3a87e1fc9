// The track loader the race calls, until Track 2's lands.
#pragma once
#include "engine/core/qtypes.h"

// The track's records, sections and small files; -1 when they cannot be read.
i16 ReadTrackFiles(u16 lightList, u16 objectList);
void FreeTrackFiles();
