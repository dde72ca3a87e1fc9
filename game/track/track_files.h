// Reading and writing the track's ".inf" and ".sct" files and its named
// settings ("info.cfg").
#pragma once
#include "engine/core/qtypes.h"
#include "game/track/track_records.h"

// 0, or -1 after a report (missing, wrongly sized or unreadable file, or a
// section count outside 2..1000); CurrentTrackInfo changes only on success.
i16 ReadTrkInfo(const char *path);
// 1 (also for a short file, whose missing rows stay zero), -1 after a report.
i16 ReadSections(const char *path);
// "<TrackDirectory>\<TrackFileName>.sct"; 0 or -1 (the old file kept).
i16 SaveTrackSections();
i16 WriteTrackSections(const char *path);
// Every centre point lies about a section's length (half to twice) from the one
// before it, all the way round and back to the first: only then do the places
// the cars are given follow the sections, so that their laps can end. False
// without sections.
bool SectionsMakeALap();
// Releases TrackSections (Track 2's FreeTrackFiles calls it).
void ReleaseTrackSections();

// Fills CurrentTrackInformation; the structure reader's result, or -1 after
// "CRC error" (the record keeps what was read).
i16 LoadTrackInformation();
// "<BasePath>info\<DIRNAME>\info.cfg" into a buffer of TRACK_PATH_BYTES.
void TrackInformationFileName(char *buffer);
u32 TrackInformationCrc(const TrackInformation *record);
