// The archive tool: builds BZIP archives from file patterns, lists their entries
// with a CRC check, and extracts them, all through the engine's own routines.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/archive.h"
#include "engine/core/config.h"
#include "engine/core/crc32.h"
#include "engine/core/file.h"
#include "engine/core/paths.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/archive_pictures.h"
#include "platform/host/headless/headless.h"

namespace {

// Turns one command line into a single pass over one archive and reports the outcome as an exit
// code: 0 for success, 1 for a failure or a bad entry, 2 for wrong usage. main checks the
// arguments, opens the engine, runs the command and closes the engine again. Listing and
// extracting share one loop, which reads an entry's header, then deals with its packed bytes
// before asking for the next header. A bad entry is counted and the loop goes on, so one damaged
// entry does not hide those after it.
const char USAGE[] = "usage: qen_archive build <archive> <pattern>...\n"
                     "       qen_archive list <archive>\n"
                     "       qen_archive extract <archive> [pattern] [directory]\n";

// A report that waits for a key gets one at once: the tool runs unattended.
void AnswerWaits(const char *) {
    HeadlessConsoleInput(" ");
}

int Build(int argc, char **argv) {
    // Needs argc of at least 4, which main has checked for build; the patterns start after the
    // archive's name.
    std::vector<const char *> patterns(argv + 3, argv + argc);
    if (BuildBzipArchive(argv[2], patterns.data(), (i16)patterns.size(), 0) != 0) {
        fprintf(stderr, "qen_archive: %s not built\n", argv[2]);
        return 1;
    }
    return 0;
}

// Entry names come from the archive: one that would leave the directory it is
// extracted into is refused.
bool SafeEntryName(const char *name) {
    if (!*name || name[0] == '\\' || name[0] == '/' || strchr(name, ':')) return false;
    std::string part;
    for (const char *c = name;; c++) {
        // The terminator counts as a separator, so the last part is tested too: "a\.." is refused
        // at its end, while "a\..b" passes because the part is "..b".
        if (*c == '\\' || *c == '/' || !*c) {
            if (part == "..") return false;
            part.clear();
            if (!*c) return true;
        } else {
            part += *c;
        }
    }
}

// Walks the archive; list prints each entry, extract writes the matching ones.
int Walk(const char *archive, const char *pattern, const char *directory, bool extract) {
    BzipHeader header;
    u32 fileSize = 0;
    u16 handle = OpenBzipForReading(archive, &header, &fileSize);
    if (handle == NO_HANDLE) {
        fprintf(stderr, "qen_archive: %s is not an archive\n", archive);
        return 1;
    }
    if (!extract) {
        if (header.PictureMemory == BZIP_NOT_GIVEN)
            printf("%s: picture memory not given\n", archive);
        else
            printf("%s: picture memory %u bytes\n", archive, header.PictureMemory);
        printf("%10s %10s %8s  %s\n", "packed", "unpacked", "crc", "name");
    }
    u32 entries = 0, bad = 0;
    BzipEntry entry;
    BzipWalk walk;
    // The handle must stand just past an entry's packed bytes when the next header is read, so
    // entries that are not loaded are still read or seeked over.
    while ((walk = ReadBzipEntry(handle, fileSize, &entry)) == BZIP_ENTRY) {
        const BzipEntryHeader &h = entry.Header;
        entries++;
        bool wanted = !extract || BzipNameMatches(pattern, entry.Name);
        // The sizes are tested before they are used for the buffers below. An entry that extract
        // did not ask for is passed over without counting as bad, even if its sizes are wrong.
        if (!wanted || !BzipEntrySizesSound(h)) {
            if (wanted) {
                printf("%10u %10u %8s  %s\n", h.PackedSize, h.UnpackedSize, "BADSIZE", entry.Name);
                bad++;
            }
            if (FileSeek(handle, (i32)h.PackedSize, 1) != 0) break;
            continue;
        }
        // The extra byte keeps the request above zero for an entry of size 0.
        u8 *packed = (u8 *)QMalloc(h.PackedSize + 1, "Archive packed buffer..");
        if (!extract) {
            bool read = FileRead(handle, packed, h.PackedSize) == h.PackedSize;
            // The CRC covers the packed bytes, so listing checks an entry without unpacking it. A
            // short read also shows as CRC BAD.
            bool crc = read && Crc32(packed, h.PackedSize) == h.Crc;
            printf("%10u %10u %08X  %s%s\n", h.PackedSize, h.UnpackedSize, h.Crc, entry.Name,
                   crc ? "" : "  CRC BAD");
            if (!crc) bad++;
            QFree(packed);
            continue;
        }
        u8 *unpacked = (u8 *)QMalloc(h.UnpackedSize + 1, "Memory to unpack to.");
        if (!SafeEntryName(entry.Name)) {
            fprintf(stderr, "qen_archive: %s: unsafe name, not extracted\n", entry.Name);
            FileSeek(handle, (i32)h.PackedSize, 1);
            bad++;
        } else if (LoadBzipEntry(handle, &entry, packed, unpacked, archive) != 0) {
            fprintf(stderr, "qen_archive: %s: damaged, not extracted\n", entry.Name);
            bad++;
        } else {
            std::string path = std::string(directory) + "\\" + entry.Name;
            char folder[1024];
            // The directory part is no longer than the path, so a path of up to 1023 characters
            // fits the buffer with its terminator.
            if (path.size() < sizeof folder) {
                PathDirectory(path.c_str(), folder);
                if (*folder) MakeDirectoryPath(folder);
            }
            u16 out = FileOpen(path.c_str(), "wb");
            bool written = FileWrite(out, unpacked, h.UnpackedSize) == h.UnpackedSize;
            FileClose(out);
            printf("%s\n", written ? entry.Name : "write failed");
            if (!written) bad++;
        }
        QFree(unpacked);
        QFree(packed);
    }
    FileClose(handle);
    // Damage adds one to the bad count: three good entries followed by damage give "3 entries, 1
    // bad" in a list, and exit code 1.
    if (walk == BZIP_DAMAGED) {
        printf("archive damaged after %u entries\n", entries);
        bad++;
    }
    if (!extract) printf("%u entries, %u bad\n", entries, bad);
    return bad ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        fputs(USAGE, stderr);
        return 2;
    }
    std::string command = argv[1];
    if ((command == "build" && argc < 4) ||
        (command != "build" && command != "list" && command != "extract")) {
        fputs(USAGE, stderr);
        return 2;
    }
    // Echo and the key handler are set before the engine opens, so they already apply to reports
    // made while it opens.
    HeadlessSetEcho(true);
    HeadlessSetStarvedHandler(AnswerWaits);
    if (OpenSystem(0x18 | OS_NO_KEYBOARD | OS_NO_TIMER) != 0) {
        fprintf(stderr, "qen_archive: the engine did not open\n");
        return 1;
    }
    int status;
    if (command == "build")
        status = Build(argc, argv);
    else if (command == "list")
        status = Walk(argv[2], "*", ".", false);
    else
        status = Walk(argv[2], argc > 3 ? argv[3] : "*", argc > 4 ? argv[4] : ".", true);
    CloseSystem();
    return status;
}
