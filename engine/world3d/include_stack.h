// The 3D text readers' shared file machinery: the include stack that a read
// goes through file by file, the line readers of plain and tagged files, and
// the working directory of the data-directory mode (SF_DATA_DIRECTORY).
//
// Each reader drives it with its own line state machine, through one exit:
//
//     IncludeFile file;
//     if (OpenObjectFile(name, &file) != 0) return -1;
//     i16 result = ReadMyFiles(&file);   // the loop below, any early return
//     CloseIncludeStack(&file);          // closes, empties, restores the directory
//     return result;
//
//     while ((opened = OpenNextIncludeFile(&file)) > 0)
//         while ((kind = ReadIncludeLine(&file, rowNext)) != INCLUDE_LINE_END)
//             ...INCLUDE_LINE_RECORD: one step; INCLUDE_LINE_PUSHED: file.Include...
//     opened < 0: a file did not open.
//
// Reads do not nest: one stack serves every reader.
#pragma once
#include "engine/core/file.h"
#include "engine/core/qtypes.h"
#include "engine/world3d/shape.h"

constexpr u16 MAXINCLUDEFILES = 50; // stack entries
// A stack entry holds any name a line can hold: the longest word of a line.
constexpr u16 INCLUDE_LINE_BYTES = TAGGED_LINE_BYTES;
constexpr u16 INCLUDE_NAME_BYTES = INCLUDE_LINE_BYTES;
// Files one top-level read may go through, the first included: a file that
// includes itself, or two that include each other, end there, and a shape read
// alone never needs more ROM file ids than there are.
constexpr u16 MAXREADFILES = MAXROMFILEIDS;

// The file a read is in and its current line.
struct IncludeFile {
    u16 Handle; // NO_HANDLE between files
    u16 Entry;  // its include stack entry, emptied when it is done
    // Lines come through ReadTaggedLine and are scanned by ScanTaggedLine, and
    // rows of numbers are packed.
    u8 Tagged;
    char Name[INCLUDE_NAME_BYTES]; // as it stood on the stack
    char Line[INCLUDE_LINE_BYTES];
    char Include[INCLUDE_NAME_BYTES]; // the name an INCLUDE_LINE_PUSHED line pushed
};

// Line kinds of ReadIncludeLine.
enum : i16 { INCLUDE_LINE_END = 0, INCLUDE_LINE_RECORD = 1, INCLUDE_LINE_PUSHED = 2 };
// Flags of ReadIncludeLine.
enum : u16 {
    // The reader expects a row of numbers: in a tagged file it is packed bytes,
    // taken whole, never looked at for a directive or a first word.
    INCLUDE_ROW = 1,
};

// Empties the stack and puts the file on it. With SF_DATA_DIRECTORY the
// current directory is saved and the process changes into the file's own
// directory, and the stack holds only the file's name and extension. 0, or -1
// when the name does not fit an entry (reported as a file that does not open).
i16 OpenObjectFile(const char *name, IncludeFile *file);
// Closes the file in hand and empties its entry, then opens the lowest entry
// left ("rb"), resetting the load callback's count: 1, 0 when the stack is
// empty, -1 when the file did not open (the file layer has reported it).
i16 OpenNextIncludeFile(IncludeFile *file);
// The next line of the file, calling the load callback once for each line read.
// Blank lines and '#' comments are passed over; "#include name" (the keyword
// without regard to case) is pushed, and a refused one passed over with its
// report. INCLUDE_LINE_END at the end of the file.
i16 ReadIncludeLine(IncludeFile *file, u16 flags);
// Puts a name on the lowest empty entry: 0, or -1 after "Too many include
// files." when the stack is full or the read has reached MAXREADFILES.
i16 PushIncludeFile(const char *name);
// Closes the file in hand, empties the stack and restores the directory: the
// end of every read, whatever way it ends.
i16 CloseIncludeStack(IncludeFile *file);

// Scans the current line with the file's scanner (the standard text scanner,
// or ScanTaggedLine); string targets must hold INCLUDE_LINE_BYTES.
i32 ScanIncludeLine(const IncludeFile *file, const char *format, ...);
// count numbers of the current line (comma-separated text, or packed); those
// the line does not hold are 0.
i16 ReadIncludeLongWords(const IncludeFile *file, i16 count, u32 *array);

// Entries in use and files pushed since the read began (for checks and tests).
u16 IncludeStackEntries();
u16 IncludeFilesPushed();
