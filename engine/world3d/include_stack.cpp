// The include stack and the line readers the 3D text readers share.
#include "engine/world3d/include_stack.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/load_callback.h"
#include "engine/core/paths.h"
#include "engine/core/strings.h"
#include "engine/core/system.h"

namespace {

constexpr u16 SAVED_DIRECTORY_BYTES = 256; // what GetCurrentDir writes

struct IncludeStackState {
    char entries[MAXINCLUDEFILES][INCLUDE_NAME_BYTES]; // empty name: entry free
    u16 pushed;                                        // files pushed since the read began
    char savedDirectory[SAVED_DIRECTORY_BYTES];
    bool directoryChanged;
};
IncludeStackState S;

// Clearing the first byte is enough, as that byte alone tells a free entry from a used one.
void EmptyEntries() {
    for (auto &entry : S.entries) entry[0] = 0;
}

// Strictly less, to leave room for the terminating zero that strcpy writes into an entry.
bool Fits(const char *name) {
    return strlen(name) < INCLUDE_NAME_BYTES;
}

// With the data-directory mode: into the file's own directory, giving back the
// part of the name left to open there. The name stays whole when there is no
// directory to go to, or when the way back could not be kept.
const char *EnterFileDirectory(const char *name) {
    if (!(SystemFlags & SF_DATA_DIRECTORY)) return name;
    u32 length = (u32)strlen(name);
    char drive[4], directory[SAVED_DIRECTORY_BYTES + 4];
    if (length >= SAVED_DIRECTORY_BYTES) return name;
    PathDrive(name, drive);
    PathDirectory(name, directory);
    if (!drive[0] && !directory[0]) return name;
    // The way back is saved before the directory changes; an empty result means it could not be
    // had, and the name is then opened whole from where the process stands.
    GetCurrentDir(S.savedDirectory);
    if (!S.savedDirectory[0]) return name;
    char path[SAVED_DIRECTORY_BYTES + 8];
    snprintf(path, sizeof path, "%s%s", drive, directory);
    if (directory[0] && ChangeDir(path) != 0) return name;
    S.directoryChanged = true;
    // The result points into name and is no copy. With drive "C:" and directory "/shapes/",
    // "C:/shapes/town.txt" is advanced by 2 + 8 characters to "town.txt".
    return name + strlen(drive) + strlen(directory);
}

void LeaveFileDirectory() {
    // The flag is cleared afterwards, so a second call does not set the directory again.
    if (S.directoryChanged) SetDirectory(S.savedDirectory);
    S.directoryChanged = false;
}

void CloseCurrent(IncludeFile *file) {
    if (file->Handle != NO_HANDLE) FileClose(file->Handle);
    file->Handle = NO_HANDLE;
    // The entry stays taken while its file is being read, so names pushed meanwhile land in other
    // entries.
    if (file->Entry < MAXINCLUDEFILES) S.entries[file->Entry][0] = 0;
    file->Entry = NO_HANDLE;
}

u16 ReadRawLine(IncludeFile *file) {
    if (file->Tagged) return ReadTaggedLine(file->Handle, file->Line, INCLUDE_LINE_BYTES);
    return FileReadLine(file->Handle, file->Line, FRL_CONFIG, INCLUDE_LINE_BYTES);
}

} // namespace

i16 OpenObjectFile(const char *name, IncludeFile *file) {
    // The file and the stack are put in their empty state before the first early return, so
    // CloseIncludeStack can be called even after a failure.
    file->Handle = NO_HANDLE;
    file->Entry = NO_HANDLE;
    file->Tagged = 0;
    file->Name[0] = file->Line[0] = file->Include[0] = 0;
    EmptyEntries();
    S.pushed = 0;
    S.directoryChanged = false;
    if (!name) return -1;
    const char *rest = EnterFileDirectory(name);
    if (!Fits(rest)) {
        LeaveFileDirectory();
        ErrorMessage("Can't open file.", name, ERR_FATAL, EC_FILES);
        return -1;
    }
    strcpy(S.entries[0], rest);
    S.pushed = 1;
    return 0;
}

// Included files are read after the file that names them, not in place of the line. If entry 0
// includes a and b, they take entries 1 and 2; should a then include c, c goes into the freed
// entry 0 and is read before b.
i16 OpenNextIncludeFile(IncludeFile *file) {
    CloseCurrent(file);
    u16 entry = 0;
    while (entry < MAXINCLUDEFILES && !S.entries[entry][0]) ++entry;
    if (entry == MAXINCLUDEFILES) return 0;
    // Noted before the open is tried, so that the next call empties this entry even if the file
    // does not open, and does not try it again.
    file->Entry = entry;
    strcpy(file->Name, S.entries[entry]);
    file->Line[0] = file->Include[0] = 0;
    file->Handle = FileOpen(file->Name, "rb");
    if (file->Handle == NO_HANDLE) return -1;
    file->Tagged = IsTaggedFile(file->Handle) ? 1 : 0;
    ResetLoadCallbackCount();
    return 1;
}

i16 ReadIncludeLine(IncludeFile *file, u16 flags) {
    if (file->Handle == NO_HANDLE) return INCLUDE_LINE_END;
    for (;;) {
        if (ReadRawLine(file) != 0) return INCLUDE_LINE_END;
        CallLoadCallback();
        if (file->Tagged && (flags & INCLUDE_ROW)) return INCLUDE_LINE_RECORD;
        char word[INCLUDE_LINE_BYTES], name[INCLUDE_LINE_BYTES];
        // A blank line may scan as EOF rather than 0, hence the test against 1. The width 255 and
        // the terminating zero need 256 bytes in each target.
        if (ScanIncludeLine(file, "%255s", word) != 1) continue; // nothing on it
        if (word[0] != '#') return INCLUDE_LINE_RECORD;
        // A '#' line with a single word ends here; "# some note" has two words but fails the
        // keyword test below. Either way the loop goes on to the next line.
        if (ScanIncludeLine(file, "%255s %255s", word, name) != 2) continue;
        if (CompareNoCase(word, "#include") != 0) continue;
        if (PushIncludeFile(name) != 0) continue;
        strcpy(file->Include, name);
        return INCLUDE_LINE_PUSHED;
    }
}

i16 PushIncludeFile(const char *name) {
    u16 entry = 0;
    while (entry < MAXINCLUDEFILES && S.entries[entry][0]) ++entry;
    // pushed is not lowered when an entry is emptied. A file that includes itself once swaps
    // between two entries and would never fill the stack, so only this count ends the read.
    if (!name || !name[0] || !Fits(name) || entry == MAXINCLUDEFILES || S.pushed >= MAXREADFILES) {
        ErrorMessage("Too many include files.", name ? name : "", ERR_SERIOUS, EC_SCANNING);
        return -1;
    }
    strcpy(S.entries[entry], name);
    ++S.pushed;
    return 0;
}

i16 CloseIncludeStack(IncludeFile *file) {
    // Closed before the directory is restored; file may be null when there is none in hand.
    if (file) CloseCurrent(file);
    EmptyEntries();
    LeaveFileDirectory();
    return 0;
}

i32 ScanIncludeLine(const IncludeFile *file, const char *format, ...) {
    va_list targets;
    va_start(targets, format);
    // Gives the number of targets filled, which callers compare with the number they asked for.
    i32 n = file->Tagged ? ScanTaggedLineV(file->Line, format, targets)
                         : vsscanf(file->Line, format, targets);
    va_end(targets);
    return n;
}

i16 ReadIncludeLongWords(const IncludeFile *file, i16 count, u32 *array) {
    // A packed row may hold fewer values than asked for: the rest read as 0, as
    // they do on a short text row.
    for (i16 k = 0; k < count; ++k) array[k] = 0;
    return ReadLongWords(file->Tagged ? SCAN_PACKED : SCAN_TEXT, file->Line, count, array,
                         INCLUDE_LINE_BYTES);
}

// Counts the file being read as well, since its entry is emptied only when it is closed.
u16 IncludeStackEntries() {
    u16 n = 0;
    for (const auto &entry : S.entries) n += entry[0] ? 1 : 0;
    return n;
}

u16 IncludeFilesPushed() {
    return S.pushed;
}
