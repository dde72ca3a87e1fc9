// Interprets the CD audio command strings over track files: opening finds the
// tracks, playing hands stretches of them to the mixer's music stream, status
// reads back its position in tracks, minutes, seconds and frames (75 a second).
#include "platform/host/cd_commands.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "platform/host/host_fs.h"
#include "platform/host/sound_mixer.h"
#include "platform/host/wav_file.h"

namespace {

// Splits a command string into words, checks verb, device and arguments, and acts on one shared
// state, C, and on the mixer's music stream. Opening probes for track files without reading them;
// Load reads a track's samples when they are first needed and keeps them until the device is
// closed. Positions are held as a track and a sample frame, and turned into minutes, seconds and
// CD frames only in the command text. Apart from open, commands for the device are refused until
// an open has succeeded.
constexpr u32 MAX_TRACKS = 99;
constexpr u32 CD_FRAMES_PER_SECOND = 75;
constexpr u32 MAX_WORDS = 12;

enum Mode { MODE_STOPPED, MODE_PLAYING, MODE_PAUSED };

struct Track {
    bool present = false; // a file exists for it
    bool loaded = false;
    // Null until Load has run for the track, then set even when there is nothing to play, so
    // callers go through Load or TrackFrames first. The mixer's pieces are built from this same
    // pointer.
    std::shared_ptr<const std::vector<i16>> frames; // stereo, empty for a data track
    u32 rate = 0;
};

struct CdState {
    bool open = false;
    u32 trackCount = 0;
    std::string directory; // where "cdaudio" was found, as a DOS path
    // Indexed by track number, so slot 0 stays unused.
    Track tracks[MAX_TRACKS + 1];
    Mode mode = MODE_STOPPED;
    // Kept across close and open, and sent to the mixer again at each open; CdReset puts back
    // 1000.
    u32 leftVolume = 1000, rightVolume = 1000;
};
CdState C;

struct Position {
    u32 track;
    u32 frame; // sample frame in the track
};

std::string TrackName(const std::string &directory, u32 track) {
    char name[32];
    snprintf(name, sizeof name, "cdaudio\\track%02u.wav", track);
    return directory + name;
}

// The track's samples as 16-bit stereo; a missing or invalid file is a data track.
Track &Load(u32 track) {
    Track &t = C.tracks[track];
    if (t.loaded) return t;
    // Marked before reading, so a file that fails is not tried again until the next open.
    t.loaded = true;
    auto frames = std::make_shared<std::vector<i16>>();
    t.rate = 0;
    FILE *file = t.present ? HostFopen(TrackName(C.directory, track).c_str(), "rb") : nullptr;
    if (file) {
        std::vector<u8> bytes;
        u8 block[65536];
        size_t got;
        while ((got = fread(block, 1, sizeof block, file)) > 0)
            bytes.insert(bytes.end(), block, block + got);
        fclose(file);
        HostSoundFormat format;
        const u8 *data;
        u32 length;
        if (ParseWav(bytes.data(), bytes.size(), &format, &data, &length)) {
            u32 frameBytes = format.channels * format.bits / 8;
            // Whole frames only: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2 frames and
            // the last 2 bytes are dropped.
            u32 count = length / frameBytes;
            frames->resize((size_t)count * 2);
            for (u32 i = 0; i < count; ++i) {
                for (u32 side = 0; side < 2; ++side) {
                    u32 channel = format.channels == 2 ? side : 0;
                    // A mono sample is written to both sides. 8-bit samples are unsigned around
                    // 128, so 128 becomes 0 and 255 becomes 32512; 16-bit ones are put together
                    // from little-endian bytes.
                    const u8 *s = data + (size_t)i * frameBytes + channel * format.bits / 8;
                    (*frames)[i * 2 + side] =
                        format.bits == 8 ? (i16)((s[0] - 128) << 8) : (i16)(u16)(s[0] | s[1] << 8);
                }
            }
            t.rate = format.rate;
        }
    }
    t.frames = frames;
    return t;
}

u32 TrackFrames(u32 track) {
    Track &t = Load(track);
    return (u32)(t.frames->size() / 2);
}

bool Same(const char *word, const char *expected) {
    return strcasecmp(word, expected) == 0;
}

// "T", "T:M", "T:M:S" or "T:M:S:F", each a decimal number in its range.
bool ParsePosition(const char *text, Position *out, bool allowPastEnd) {
    u32 parts[4] = {0, 0, 0, 0};
    const u32 limits[4] = {MAX_TRACKS, 99, 59, CD_FRAMES_PER_SECOND - 1};
    u32 count = 0;
    const char *p = text;
    while (count < 4) {
        if (!isdigit((u8)*p)) return false;
        u32 value = 0;
        while (isdigit((u8)*p)) {
            value = value * 10 + (u32)(*p++ - '0');
            // Stops a long run of digits before it can overflow; the limits are all far below
            // this.
            if (value > 999) return false;
        }
        if (value > limits[count]) return false;
        parts[count++] = value;
        if (*p == 0) break;
        if (*p++ != ':') return false;
    }
    if (*p != 0 || parts[0] == 0) return false;
    // With three tracks, "4" as an end means the end of track 3, while as a start it is refused.
    if (parts[0] > C.trackCount) {
        if (!allowPastEnd) return false;
        *out = Position{C.trackCount, TrackFrames(C.trackCount)};
        return true;
    }
    Track &t = Load(parts[0]);
    // At 44100 Hz, "2:01:30:37" is 90 * 44100 + 37 * 44100 / 75 = 3990756 frames into track 2. A
    // time beyond the track's length is cut to it, and a data track, with rate 0, gives frame 0.
    u64 frame =
        ((u64)parts[1] * 60 + parts[2]) * t.rate + (u64)parts[3] * t.rate / CD_FRAMES_PER_SECOND;
    u32 length = TrackFrames(parts[0]);
    *out = Position{parts[0], frame < length ? (u32)frame : length};
    return true;
}

Position Current() {
    u32 track = 0, frame = 0;
    mixer::MusicPosition(&track, &frame);
    // Track 0 is taken to mean that no position has been reached yet.
    if (track == 0) return Position{1, 0};
    return Position{track, frame};
}

void Answer(char *answer, u32 size, const char *text) {
    if (!answer || size == 0) return;
    snprintf(answer, size, "%s", text);
}

// Playing ends by itself at the end of its stretch.
Mode CurrentMode() {
    // Only a playing device is checked against the mixer; a paused one stays paused although its
    // stream is stopped.
    if (C.mode == MODE_PLAYING && !mixer::MusicPosition(nullptr, nullptr)) C.mode = MODE_STOPPED;
    return C.mode;
}

u32 Open() {
    if (C.open) return CDERR_ALREADY_OPEN;
    char here[256];
    HostGetCurrentDirectory(here, sizeof here);
    // Fixed here, because tracks are read later, when the current directory may have changed.
    C.directory = here;
    if (!C.directory.empty() && C.directory.back() != '\\') C.directory += '\\';
    C.trackCount = 0;
    for (u32 t = 1; t <= MAX_TRACKS; ++t) {
        C.tracks[t] = Track();
        FILE *file = HostFopen(TrackName(C.directory, t).c_str(), "rb");
        if (!file) continue;
        fclose(file);
        C.tracks[t].present = true;
        // The highest number found, not how many files there are: files 2 and 5 alone give 5, and
        // 1, 3 and 4 count as data tracks.
        C.trackCount = t;
    }
    if (C.trackCount == 0) return CDERR_NO_DISC;
    C.open = true;
    C.mode = MODE_STOPPED;
    mixer::MusicSetVolume(C.leftVolume, C.rightVolume);
    return 0;
}

void Close() {
    // An empty play also forgets the position reached, so a new disc starts at track 1.
    mixer::MusicStop();
    mixer::MusicPlay({});
    for (Track &t : C.tracks) t = Track();
    C.open = false;
    C.trackCount = 0;
    C.mode = MODE_STOPPED;
}

u32 Play(const char *from, const char *to) {
    // Without "from", playing goes on from the position reached, which is how a paused disc
    // resumes.
    Position start = from ? Position{0, 0} : Current();
    Position stop{C.trackCount, TrackFrames(C.trackCount)};
    // An end past the last track plays to the end of the disc.
    if ((from && !ParsePosition(from, &start, false)) || (to && !ParsePosition(to, &stop, true)))
        return CDERR_BAD_ARGUMENT;
    if (stop.track < start.track || (stop.track == start.track && stop.frame < start.frame))
        return CDERR_BAD_ARGUMENT;
    std::vector<mixer::MusicPiece> pieces;
    for (u32 t = start.track; t <= stop.track; ++t) {
        Track &track = Load(t);
        u32 first = t == start.track ? start.frame : 0;
        u32 end = t == stop.track ? stop.frame : TrackFrames(t);
        // "from 4 to 5" stops at frame 0 of track 5, so that track gives an empty stretch and only
        // track 4 is queued. Data tracks drop out the same way.
        if (first < end)
            pieces.push_back(mixer::MusicPiece{track.frames, track.rate, first, end, t});
    }
    // Nothing to play, as when both ends are equal, counts as success but still ends what was
    // playing.
    if (pieces.empty()) {
        mixer::MusicStop();
        C.mode = MODE_STOPPED;
        return 0;
    }
    if (mixer::MusicPlay(pieces) != HOST_OK) return CDERR_NOT_READY;
    C.mode = MODE_PLAYING;
    return 0;
}

u32 Status(const char *item, char *answer, u32 size) {
    if (Same(item, "mode")) {
        static const char *const NAMES[] = {"stopped", "playing", "paused"};
        Answer(answer, size, NAMES[CurrentMode()]);
        return 0;
    }
    if (Same(item, "position")) {
        Position at = Current();
        u32 rate = Load(at.track).rate;
        u32 seconds = rate ? at.frame / rate : 0;
        // The reverse of ParsePosition: frame 3990756 at 44100 Hz is 90 seconds and 21756 samples
        // over, or 37 CD frames, and reads "02:01:30:37". A data track has rate 0 and reads as
        // time zero.
        u32 frames = rate ? (u32)((u64)(at.frame % rate) * CD_FRAMES_PER_SECOND / rate) : 0;
        char text[32];
        snprintf(text, sizeof text, "%02u:%02u:%02u:%02u", at.track, (seconds / 60) % 100,
                 seconds % 60, frames);
        Answer(answer, size, text);
        return 0;
    }
    return CDERR_BAD_ARGUMENT;
}

u32 Execute(char **words, u32 count, char *answer, u32 size) {
    // "wait" only asks the caller to be held until the command is done, as
    // every command here is.
    if (count > 2 && Same(words[count - 1], "wait")) --count;
    if (count < 2) return CDERR_UNKNOWN_COMMAND;
    const char *verb = words[0];
    // The verb is judged before the device, and the device before whether it is open, which
    // settles the error given when several apply.
    if (!Same(verb, "open") && !Same(verb, "close") && !Same(verb, "play") &&
        !Same(verb, "pause") && !Same(verb, "stop") && !Same(verb, "status") &&
        !Same(verb, "set") && !Same(verb, "setaudio"))
        return CDERR_UNKNOWN_COMMAND;
    if (!Same(words[1], "cdaudio")) return CDERR_UNKNOWN_DEVICE;
    if (Same(verb, "open")) return count == 2 ? Open() : CDERR_BAD_ARGUMENT;
    if (!C.open) return CDERR_NOT_OPEN;

    if (Same(verb, "close")) {
        if (count != 2) return CDERR_BAD_ARGUMENT;
        Close();
        return 0;
    }
    if (Same(verb, "play")) {
        const char *from = nullptr, *to = nullptr;
        for (u32 i = 2; i < count; i += 2) {
            // Arguments come in pairs, in either order and each at most once; a keyword without
            // its value is refused.
            if (i + 1 >= count) return CDERR_BAD_ARGUMENT;
            if (Same(words[i], "from") && !from)
                from = words[i + 1];
            else if (Same(words[i], "to") && !to)
                to = words[i + 1];
            else
                return CDERR_BAD_ARGUMENT;
        }
        return Play(from, to);
    }
    if (Same(verb, "pause") || Same(verb, "stop")) {
        if (count != 2) return CDERR_BAD_ARGUMENT;
        bool pause = Same(verb, "pause");
        // Asked before MusicStop, since the answer depends on the mixer still playing. Pausing a
        // stopped device leaves it stopped.
        Mode mode = CurrentMode();
        mixer::MusicStop();
        if (!pause)
            C.mode = MODE_STOPPED;
        else if (mode == MODE_PLAYING)
            C.mode = MODE_PAUSED;
        return 0;
    }
    if (Same(verb, "status"))
        return count == 3 ? Status(words[2], answer, size) : CDERR_BAD_ARGUMENT;
    if (Same(verb, "set")) {
        // Positions are always tracks, minutes, seconds and frames.
        bool tmsf = count == 5 && Same(words[2], "time") && Same(words[3], "format") &&
                    Same(words[4], "tmsf");
        return tmsf ? 0u : (u32)CDERR_BAD_ARGUMENT;
    }
    // setaudio cdaudio audio left|right volume to N (0..1000)
    if (count != 7 || !Same(words[2], "audio") || !Same(words[4], "volume") ||
        !Same(words[5], "to"))
        return CDERR_BAD_ARGUMENT;
    char *end;
    long value = strtol(words[6], &end, 10);
    // Trailing characters are refused, as in "500x"; a number too large for a long is held at its
    // limit and fails the range.
    if (*end || value < 0 || value > 1000) return CDERR_BAD_ARGUMENT;
    if (Same(words[3], "left"))
        C.leftVolume = (u32)value;
    else if (Same(words[3], "right"))
        C.rightVolume = (u32)value;
    else
        return CDERR_BAD_ARGUMENT;
    mixer::MusicSetVolume(C.leftVolume, C.rightVolume);
    return 0;
}

} // namespace

u32 CdCommand(const char *command, char *answer, u32 answerSize) {
    // Cleared first, so that a command that fails leaves an empty answer too.
    Answer(answer, answerSize, "");
    if (!command) return CDERR_UNKNOWN_COMMAND;
    // A command too long for the line is refused: cut short, it could be another one.
    char text[256];
    if (strlen(command) >= sizeof text) return CDERR_BAD_ARGUMENT;
    snprintf(text, sizeof text, "%s", command);
    char *words[MAX_WORDS];
    u32 count = 0;
    char *rest = nullptr;
    // The words point into text, which strtok_r cuts up in place, so they last only as long as
    // this call.
    for (char *p = strtok_r(text, " \t", &rest); p; p = strtok_r(nullptr, " \t", &rest)) {
        if (count == MAX_WORDS) return CDERR_BAD_ARGUMENT;
        words[count++] = p;
    }
    return Execute(words, count, answer, answerSize);
}

void CdReset() {
    Close();
    C.leftVolume = C.rightVolume = 1000;
    mixer::MusicSetVolume(1000, 1000);
}
