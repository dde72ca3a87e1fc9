// File layer: the 16 engine handles, block transfers, line reading, whole-file
// loads and saves, and the file log.
#include "engine/core/file.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file_log.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/core/tagged_file.h"
#include "platform/host/host_fs.h"

// Maps small handle numbers to C streams through one shared table, where a non-null stream marks a
// slot as taken. FileOpen fills a slot, logs the attempt and looks for a leading tag; the handle
// calls then look the stream up again each time, and FileClose frees the slot. LoadFile and
// SaveFile are built on those calls, but LoadFile first offers the request to this hook, which may
// answer it instead. Misuse and failed transfers mostly go to ErrorMessage, where a level 0 report
// ends the process unless Warnings is below 0, so the error returns after such reports matter only
// then.
FileLoadHookRoutine FileLoadHook = nullptr;

namespace {

// Names are kept for reports only; a longer one is kept cut.
constexpr u32 NAME_BYTES = 256;

struct FileTable {
    FILE *stream[MAXFILES];
    // Bit 0 says the file began with a tag, bit 1 that the tag was the keyed one: 0, 1 or 3 after
    // FileOpen.
    u8 tagBits[MAXFILES];
    u8 textMode[MAXFILES];  // opened with "t": CR LF reads as LF
    char name[MAXFILES][NAME_BYTES];
    u16 logStarted;
};
FileTable F;

// Transfers are split into pieces of this size; a short piece ends the transfer.
constexpr u32 PIECE = 16384;

// A number past the table and a free slot both give null, so callers need only one test.
FILE *StreamOf(u16 handle) { return handle < MAXFILES ? F.stream[handle] : nullptr; }

// Test-only fault: the n-th counted write, flush, close or rename fails, or
// ends the process there as a crash would.
struct FileFaultState {
    // Counts down to the strike and then rests at 0, so a fault hits once: with 3, two operations
    // pass, the third fails and later ones pass again.
    u32 countdown;  // 0: no fault armed
    u32 counted;    // counted operations since the fault was set
    bool endProcess;
};
FileFaultState Fault;

bool FaultStrikes() {
    ++Fault.counted;
    if (!Fault.countdown || --Fault.countdown) return false;
    // _Exit runs no exit handlers and flushes no streams, so data still buffered is lost as in a
    // real crash.
    if (Fault.endProcess) std::_Exit(FILE_FAULT_EXIT_CODE);
    return true;
}

// Expects the host mode, after FileOpen has turned a leading "p" into "r".
bool ModeCanRead(const char *mode) { return mode[0] == 'r' || strchr(mode, '+') != nullptr; }

// Skips what is left of a line that did not fit; true when more than the line's
// end (a carriage return) was skipped.
bool SkipRestOfLine(FILE *stream) {
    bool skipped = false;
    int c;
    // The newline is consumed too, so the next read starts on a fresh line.
    while ((c = getc(stream)) != EOF && c != '\n')
        if (c != '\r') skipped = true;
    return skipped;
}

} // namespace

// Failure to open the log stays silent: Error itself calls this function while opening its own
// log, so a report from here could recurse without end.
void WriteFileLogEntry(const char *name, const char *mode) {
    if (!(SystemFlags & SF_FILE_LOG)) return;
    LogDirectory dir;
    EnterStartDirectory(&dir);
    // The first entry of a run replaces the old log and later ones append. Going through HostFopen
    // uses up no engine handle.
    FILE *log = HostFopen("files.log", F.logStarted ? "at" : "wt");
    if (log) {
        if (!F.logStarted) fputs("\n; Log file :\n", log);
        F.logStarted = 1;
        // The name is padded with blanks to 40 characters for the entry.
        fputs("\nOpening ", log);
        fputs(name, log);
        // The 9 characters of "\nOpening " count towards the 40, so a 10-character name gets 21
        // blanks and one of 31 or more gets none.
        for (size_t n = strlen("\nOpening ") + strlen(name); n < 40; ++n) fputc(' ', log);
        fputs(" Mode : ", log);
        fputs(mode, log);
        fclose(log);
    }
    LeaveStartDirectory(&dir);
}

void ResetFileLogState() { F.logStarted = 0; }

u16 FileOpen(const char *name, const char *mode) {
    // Logged before the open, so failed attempts appear in the log as well.
    WriteFileLogEntry(name, mode);
    char hostMode[8];
    snprintf(hostMode, sizeof hostMode, "%s", mode);
    bool rewindFirst = false;
    if (hostMode[0] == 'p') {  // "p" opens like "r" (so "p+b" does not truncate) and rewinds
        hostMode[0] = 'r';
        rewindFirst = true;
    }
    FILE *stream = HostFopen(name, hostMode);
    if (!stream) {
        ErrorMessage("Can't open file.", name, 0, 2);
        return NO_HANDLE;
    }
    u16 handle = 0;
    while (handle < MAXFILES && F.stream[handle]) ++handle;
    if (handle == MAXFILES) {
        // The stream has no slot yet, so nothing else could close it later.
        fclose(stream);
        ErrorMessage("Too many open files", name, 0, 2);
        return NO_HANDLE;
    }
    if (rewindFirst) rewind(stream);
    F.stream[handle] = stream;
    F.tagBits[handle] = 0;
    F.textMode[handle] = strchr(mode, 't') != nullptr;
    snprintf(F.name[handle], NAME_BYTES, "%s", name);
    if (!ModeCanRead(hostMode)) return handle;

    fseek(stream, 0, SEEK_END);
    long size = ftell(stream);
    fseek(stream, 0, SEEK_SET);
    // A tag needs at least one byte of content after it, so files of up to 4 bytes are left at
    // their start as untagged.
    if (size < 5) return handle;
    u8 tag[4];
    if (fread(tag, 1, 4, stream) == 4) {
        // Assembled byte by byte as little-endian, so the comparison does not depend on the
        // processor's byte order.
        u32 word = (u32)tag[0] | (u32)tag[1] << 8 | (u32)tag[2] << 16 | (u32)tag[3] << 24;
        if (word == FILE_TAG_PLAIN) {
            F.tagBits[handle] = 1;
            // Returns with the position at 4, so the caller's first read begins just past the tag.
            return handle;
        }
        if (word == FILE_TAG_KEYED) {
            F.tagBits[handle] = 3;
            SetTaggedReaderKey(TaggedFileKey);
            return handle;
        }
    }
    // No tag found: the four bytes are ordinary content and must be read again by the caller.
    fseek(stream, 0, SEEK_SET);
    return handle;
}

i16 FileClose(u16 handle) {
    FILE *stream = StreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to close a file not opened with FileOpen().", "", 1, 2);
        return -1;
    }
    // Freed before closing, because a stream may not be used again after fclose even when fclose
    // fails.
    F.stream[handle] = nullptr;
    bool failed = FaultStrikes();  // the handle is released all the same
    return fclose(stream) == 0 && !failed ? 0 : -1;
}

// A missing file and an empty one both give 0; use FileExists to tell them apart. Any tag is
// included in the size.
u32 FileSize(const char *name) {
    FILE *stream = HostFopen(name, "rb");
    if (!stream) return 0;
    fseek(stream, 0, SEEK_END);
    long size = ftell(stream);
    fclose(stream);
    return size > 0 ? (u32)size : 0;
}

i16 FileExists(const char *name) {
    FILE *stream = HostFopen(name, "rb");
    if (!stream) return 0;
    fclose(stream);
    return 1;
}

i16 FileKind(const char *name) {
    switch (HostFileKind(name)) {
    case HOST_FILE_REGULAR: return FILE_KIND_REGULAR;
    case HOST_FILE_OTHER: return FILE_KIND_OTHER;
    default: return FILE_KIND_NONE;
    }
}

i16 IsTaggedFile(u16 handle) { return handle < MAXFILES && (F.tagBits[handle] & 1) ? 1 : 0; }
// A handle outside the table counts as untagged.
i16 IsUntaggedFile(u16 handle) { return handle < MAXFILES && (F.tagBits[handle] & 1) ? 0 : 1; }
u8 FileTagBitsOf(u16 handle) { return handle < MAXFILES ? F.tagBits[handle] : 0; }

void SetFileTagBits(u16 handle, u8 bits) {
    if (handle < MAXFILES) F.tagBits[handle] = bits;
}

u32 FileRead(u16 handle, void *buffer, u32 count) {
    FILE *stream = StreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to read from a closed file.", "", 0, 2);
        return 0xFFFFFFFF;
    }
    u8 *at = (u8 *)buffer;
    u32 moved = 0;
    // The strict comparison leaves the last piece, up to a full 16384 bytes, to the read below:
    // 40000 bytes go as 16384, 16384 and 7232. A short last piece is not reported, so callers must
    // compare the returned count.
    while (count - moved > PIECE) {
        size_t got = fread(at + moved, 1, PIECE, stream);
        moved += (u32)got;
        if (got < PIECE) {
            ErrorMessage("Reading from file..", "", 1, 2);
            return moved;
        }
    }
    moved += (u32)fread(at + moved, 1, count - moved, stream);
    return moved;
}

u32 FileWrite(u16 handle, const void *buffer, u32 count) {
    FILE *stream = StreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to write to a closed file.", "", 0, 2);
        return 0;
    }
    // Counted once per call, however many pieces the transfer takes, and before any byte is
    // written.
    if (FaultStrikes()) return 0;
    const u8 *at = (const u8 *)buffer;
    u32 moved = 0;
    while (count - moved > PIECE) {
        size_t put = fwrite(at + moved, 1, PIECE, stream);
        moved += (u32)put;
        if (put < PIECE) {
            ErrorMessage("Writing to file..", "", 1, 2);
            return moved;
        }
    }
    moved += (u32)fwrite(at + moved, 1, count - moved, stream);
    return moved;
}

u16 FileGetByte(u16 handle) {
    FILE *stream = StreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to read from a closed file.", "", 0, 2);
        return 0xFFFF;
    }
    int c = fgetc(stream);
    // 0xFFFF lies outside the byte range, so a real 0xFF byte, returned as 0x00FF, is not mistaken
    // for the end.
    return c == EOF ? 0xFFFF : (u16)c;
}

u16 FilePutByte(u16 handle, u8 byte) {
    FILE *stream = StreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to write to a closed file.", "", 0, 2);
        return 0xFFFF;
    }
    int c = fputc(byte, stream);
    return c == EOF ? 0xFFFF : (u16)c;
}

// Offsets from origin 0 count from the true start of the file, so a tag occupies positions 0 to 3.
i16 FileSeek(u16 handle, i32 offset, i16 origin) {
    FILE *stream = StreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to seek in a closed file.", "", 0, 2);
        return -1;
    }
    static const int whence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return -1;
    return fseek(stream, offset, whence[origin]) == 0 ? 0 : -1;
}

i32 FileTell(u16 handle) {
    FILE *stream = StreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to tell from a closed file.", "", 0, 2);
        return -1;
    }
    return (i32)ftell(stream);
}

// Returns 0 with a line in buffer, or 0xFFFF at the end. Plain mode hands over each line with its
// newline, and an overlong one continues in the next call. FRL_CONFIG strips comments and trailing
// blanks, skips lines left empty and drops whatever does not fit.
u16 FileReadLine(u16 handle, char *buffer, u8 flags, i16 max) {
    FILE *stream = StreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to read a line from a file not opened with FileOpen.", "", 0, 2);
        return 0xFFFF;
    }
    if (max < 2) {
        if (max == 1) buffer[0] = 0;
        return 0xFFFF;
    }
    bool inComment = false;
    for (;;) {
        // The last byte is overwritten by the terminator only when the read
        // filled the buffer (a zero byte inside the line cannot fool this).
        if (flags & FRL_CONFIG) buffer[max - 1] = 1;
        if (!fgets(buffer, max, stream)) {
            buffer[0] = 0;
            return 0xFFFF;
        }
        bool cut = false;
        if ((flags & FRL_CONFIG) && buffer[max - 1] == 0 && buffer[max - 2] != '\n')
            cut = SkipRestOfLine(stream);
        if (!(flags & FRL_CONFIG)) {
            size_t n = strlen(buffer);
            if (F.textMode[handle] && n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
                buffer[n - 2] = '\n';
                buffer[n - 1] = 0;
            }
            return 0;
        }
        // Comment blocks open and close only at the start of a line.
        if (inComment) {
            // The whole closing line is dropped, including text after the marker.
            if (buffer[0] == '*' && buffer[1] == '/') inComment = false;
            continue;
        }
        if (buffer[0] == '/' && buffer[1] == '*') {
            inComment = true;
            continue;
        }
        // A setting ends at the first semicolon, asterisk or line end: "speed 5 ; fast" becomes
        // "speed 5 " here and "speed 5" after the trim below. Leading blanks stay.
        size_t end = strcspn(buffer, ";*\n\r");
        // A cut inside a comment loses nothing; a cut inside a setting does.
        if (cut && buffer[end] != ';' && buffer[end] != '*')
            ErrorMessage("Line too long. Cut to fit : ", F.name[handle], 2, 2);
        buffer[end] = 0;
        size_t n = strlen(buffer);
        while (n > 0 && (buffer[n - 1] == ' ' || buffer[n - 1] == '\t')) buffer[--n] = 0;
        if (n > 0) return 0;
    }
}

// Adds no newline of its own; text must bring it. Each call flushes the stream.
i16 FileWriteLine(u16 handle, const char *text) {
    FILE *stream = StreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to write a line to a file not opened with FileOpen.", "", 0, 2);
        return -1;
    }
    if (fputs(text, stream) == EOF) return -1;
    return fflush(stream) == 0 ? 0 : -1;
}

// With a null dest the buffer comes from QMalloc and passes to the caller; otherwise at most
// capacity bytes go into dest. A partial read is reported but still returns the buffer.
void *LoadFile(const char *name, void *dest, const char *mode, u32 capacity, u32 *sizeOut) {
    if (FileLoadHook) {
        void *result = nullptr;
        // A hook result of 0 means the request was handled, and its pointer, even a null one, is
        // final.
        if (FileLoadHook(1, name, dest, mode, &result) == 0) return result;
    }
    // Tested first because FileSize cannot tell missing from empty, and because FileOpen would
    // report a missing file at the fatal level rather than level 1.
    if (!FileExists(name)) {
        ErrorMessage("Can't open file : ", name, 1, 2);
        return nullptr;
    }
    u32 size = FileSize(name);
    void *buffer = dest;
    if (!buffer) {
        char tag[300];
        snprintf(tag, sizeof tag, "Load file : %s", name);
        buffer = QMalloc(size, tag);
        if (!buffer) return nullptr;
        capacity = size;
    }
    u32 wanted = size < capacity ? size : capacity;
    u16 handle = FileOpen(name, mode);
    if (handle == NO_HANDLE) {
        // Only a buffer allocated here is released; dest stays the caller's.
        if (!dest) QFree(buffer);
        return nullptr;
    }
    u32 got = FileRead(handle, buffer, wanted);
    if (got != size) ErrorMessage("Can't read all of the file : ", name, 1, 2);
    FileClose(handle);
    // FileRead's closed-handle marker must not reach the caller as a size.
    if (sizeOut) *sizeOut = got == 0xFFFFFFFF ? 0 : got;
    return buffer;
}

// Returns buffer whether or not the save worked, so the result says nothing about success. The
// mode decides whether existing content survives: a "w" mode empties the file before the seek to
// offset.
void *SaveFile(const char *name, const void *buffer, u32 count, u32 offset, const char *mode) {
    u16 handle = FileOpen(name, mode);
    if (handle == NO_HANDLE) return (void *)buffer;
    if (offset) FileSeek(handle, (i32)offset, 0);
    if (FileWrite(handle, buffer, count) != count)
        ErrorMessage("Can't write all of the file : ", name, 1, 2);
    FileClose(handle);
    return (void *)buffer;
}

i16 FileRename(const char *oldName, const char *newName) {
    if (FaultStrikes()) return -1;
    return HostRename(oldName, newName) == 0 ? 0 : -1;
}

i16 FileDelete(const char *name) { return HostRemove(name) == 0 ? 0 : -1; }

// Forgets the streams without closing them, so call CloseAllFiles first if any may be open.
i16 ClearFileTable() {
    for (u16 h = 0; h < MAXFILES; ++h) {
        F.stream[h] = nullptr;
        F.tagBits[h] = 0;
        F.textMode[h] = 0;
        F.name[h][0] = 0;
    }
    return 0;
}

i16 CloseAllFiles() {
    for (u16 h = 0; h < MAXFILES; ++h) {
        if (!F.stream[h]) continue;
        ErrorMessage("File left open.", " Attempting to close it now.", 1, 2);
        FileClose(h);
    }
    return 0;
}

void ClearFileLoadHook() { FileLoadHook = nullptr; }

i16 CloseFileLoadHook() {
    // Operation 2 tells the hook to shut down. All its pointers are null, so a hook must check the
    // operation before using them.
    if (FileLoadHook) FileLoadHook(2, nullptr, nullptr, nullptr, nullptr);
    FileLoadHook = nullptr;
    return 0;
}

// The table keeps ownership: closing the stream directly would make FileClose close it a second
// time.
FILE *FileStreamOf(u16 handle) { return StreamOf(handle); }

i16 FileFlush(u16 handle) {
    FILE *stream = StreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to flush a file not opened with FileOpen().", "", 0, 2);
        return -1;
    }
    if (FaultStrikes()) return -1;
    return HostFlushFile(stream) == 0 ? 0 : -1;
}

// Passing 0 arms nothing but restarts the count, so a test can first measure a run with
// FileFaultOperations and then strike at each position from 1 up to that number.
void SetFileFault(u32 n, bool endProcess) {
    Fault.countdown = n;
    Fault.counted = 0;
    Fault.endProcess = endProcess;
}

u32 FileFaultOperations() { return Fault.counted; }
