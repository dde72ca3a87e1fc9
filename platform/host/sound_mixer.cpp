// The software mixer: voices resampled by their frequency with linear
// interpolation, shaped by volume and pan in hundredths of a decibel, and the CD
// music stream, all summed into 16-bit stereo with saturation.
#include "platform/host/sound_mixer.h"
#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr i32 UNITY = 65536;   // gains in 16.16
constexpr i32 SILENT = -10000; // hundredths of a decibel: nothing is heard
constexpr u32 MIN_FREQUENCY = 100;
constexpr u32 MAX_FREQUENCY = 200000;

struct Voice {
    bool used = false;
    std::vector<i16> samples; // interleaved, as many channels as the file had
    u32 channels = 1;
    u32 rate = 0;
    u32 frames = 0;
    u32 frequency = 0; // 0: the sample's own rate
    i32 volume = 0;
    i32 pan = 0;
    i32 gainLeft = UNITY, gainRight = UNITY;
    u64 position = 0; // frames in 16.16
    bool playing = false;
    bool looping = false;
};

struct Music {
    std::vector<mixer::MusicPiece> pieces;
    u32 piece = 0;
    u64 position = 0; // frames of the current piece in 16.16
    bool playing = false;
    u32 track = 0, frame = 0; // reached, handed to MusicPosition
    i32 gainLeft = UNITY, gainRight = UNITY;
};

struct MixerState {
    std::mutex lock;
    bool open = false;
    u32 outputRate = 22050;
    Voice voices[MIXER_VOICES];
    Music music;
    std::vector<i32> sums; // one block being mixed
};
MixerState M;

i32 Clamp(i32 value, i32 low, i32 high) {
    return value < low ? low : value > high ? high : value;
}

// Attenuation in hundredths of a decibel to a 16.16 gain.
i32 GainOf(i32 attenuation) {
    if (attenuation <= SILENT) return 0;
    if (attenuation >= 0) return UNITY;
    return (i32)std::lround(UNITY * std::pow(10.0, attenuation / 2000.0));
}

// Pan attenuates the side away from it: right of centre quietens the left.
void UpdateGains(Voice &v) {
    v.gainLeft = GainOf(v.volume - (v.pan > 0 ? v.pan : 0));
    v.gainRight = GainOf(v.volume + (v.pan < 0 ? v.pan : 0));
}

Voice *Slot(u32 slot) {
    if (slot >= MIXER_VOICES || !M.voices[slot].used) return nullptr;
    return &M.voices[slot];
}

u64 StepOf(u32 rate) {
    return ((u64)rate << 16) / M.outputRate;
}

i32 Interpolate(i32 s0, i32 s1, u32 fraction) {
    return s0 + (i32)(((i64)(s1 - s0) * fraction) >> 16);
}

void MixVoice(Voice &v, i32 *acc, u32 frames) {
    u64 step = StepOf(v.frequency ? v.frequency : v.rate);
    u64 length = (u64)v.frames << 16;
    for (u32 i = 0; i < frames && v.playing; ++i) {
        u32 index = (u32)(v.position >> 16);
        u32 fraction = (u32)(v.position & 0xFFFF);
        u32 next = index + 1 < v.frames ? index + 1 : v.looping ? 0 : index;
        for (u32 side = 0; side < 2; ++side) {
            u32 channel = v.channels == 2 ? side : 0;
            i32 s = Interpolate(v.samples[index * v.channels + channel],
                                v.samples[next * v.channels + channel], fraction);
            acc[i * 2 + side] += (i32)(((i64)s * (side ? v.gainRight : v.gainLeft)) >> 16);
        }
        v.position += step;
        if (v.position >= length) {
            if (v.looping) {
                v.position %= length;
            } else {
                // A sample played to its end stops and starts from the beginning next time.
                v.playing = false;
                v.position = 0;
            }
        }
    }
}

// Moves on to the next piece at the end of one, and stops after the last, so
// the music stops with its last frame rather than one frame later.
void NextPieceIfDone(Music &m) {
    while (m.playing && (m.position >> 16) >= m.pieces[m.piece].end) {
        if (m.piece + 1 >= m.pieces.size()) {
            m.playing = false;
            m.track = m.pieces[m.piece].track;
            m.frame = m.pieces[m.piece].end;
            return;
        }
        ++m.piece;
        m.position = (u64)m.pieces[m.piece].first << 16;
    }
    if (m.playing) {
        m.track = m.pieces[m.piece].track;
        m.frame = (u32)(m.position >> 16);
    }
}

void MixMusic(Music &m, i32 *acc, u32 frames) {
    for (u32 i = 0; i < frames && m.playing; ++i) {
        const mixer::MusicPiece &p = m.pieces[m.piece];
        const std::vector<i16> &f = *p.frames;
        u32 index = (u32)(m.position >> 16);
        u32 next = index + 1 < p.end ? index + 1 : index;
        u32 fraction = (u32)(m.position & 0xFFFF);
        for (u32 side = 0; side < 2; ++side) {
            i32 s = Interpolate(f[index * 2 + side], f[next * 2 + side], fraction);
            acc[i * 2 + side] += (i32)(((i64)s * (side ? m.gainRight : m.gainLeft)) >> 16);
        }
        m.position += StepOf(p.rate);
        NextPieceIfDone(m);
    }
}

} // namespace

namespace mixer {

void Open(u32 outputRate) {
    std::lock_guard<std::mutex> hold(M.lock);
    for (Voice &v : M.voices) v = Voice();
    M.music = Music();
    M.outputRate = outputRate ? outputRate : 22050;
    M.open = true;
}

void Close() {
    std::lock_guard<std::mutex> hold(M.lock);
    for (Voice &v : M.voices) v = Voice();
    M.music = Music();
    M.open = false;
}

bool IsOpen() {
    std::lock_guard<std::mutex> hold(M.lock);
    return M.open;
}

u32 OutputRate() {
    std::lock_guard<std::mutex> hold(M.lock);
    return M.outputRate;
}

// The sums are kept in a buffer that only grows, so the sound device's thread
// allocates nothing once it runs at a steady block size.
void Render(i16 *out, u32 frames) {
    std::lock_guard<std::mutex> hold(M.lock);
    std::vector<i32> &acc = M.sums;
    if (acc.size() < (size_t)frames * 2) acc.resize((size_t)frames * 2);
    std::fill(acc.begin(), acc.begin() + (size_t)frames * 2, 0);
    if (M.open) {
        for (Voice &v : M.voices)
            if (v.used && v.playing) MixVoice(v, acc.data(), frames);
        MixMusic(M.music, acc.data(), frames);
    }
    for (u32 i = 0; i < frames * 2; ++i) out[i] = (i16)Clamp(acc[i], -32768, 32767);
}

HostStatus VoiceCreate(u32 slot, const HostSoundFormat *format, const u8 *data, u32 length) {
    if (slot >= MIXER_VOICES || !format || (format->channels != 1 && format->channels != 2) ||
        (format->bits != 8 && format->bits != 16) || format->rate == 0)
        return HOST_FAILED;
    u32 bytesPerFrame = format->channels * format->bits / 8;
    u32 frames = data ? length / bytesPerFrame : 0;
    Voice v;
    v.used = true;
    v.channels = format->channels;
    v.rate = format->rate;
    v.frames = frames;
    v.samples.resize((size_t)frames * v.channels);
    for (size_t i = 0; i < v.samples.size(); ++i) {
        if (format->bits == 8)
            v.samples[i] = (i16)((data[i] - 128) << 8);
        else
            v.samples[i] = (i16)(u16)(data[i * 2] | data[i * 2 + 1] << 8);
    }
    std::lock_guard<std::mutex> hold(M.lock);
    if (!M.open) return HOST_UNAVAILABLE;
    M.voices[slot] = std::move(v);
    return HOST_OK;
}

void VoiceRelease(u32 slot) {
    std::lock_guard<std::mutex> hold(M.lock);
    if (slot < MIXER_VOICES) M.voices[slot] = Voice();
}

void VoiceSetFrequency(u32 slot, u32 frequency) {
    std::lock_guard<std::mutex> hold(M.lock);
    if (Voice *v = Slot(slot))
        v->frequency = frequency ? std::clamp(frequency, MIN_FREQUENCY, MAX_FREQUENCY) : 0;
}

void VoiceSetVolume(u32 slot, i32 volume) {
    std::lock_guard<std::mutex> hold(M.lock);
    if (Voice *v = Slot(slot)) {
        v->volume = Clamp(volume, SILENT, 0);
        UpdateGains(*v);
    }
}

void VoiceSetPan(u32 slot, i32 pan) {
    std::lock_guard<std::mutex> hold(M.lock);
    if (Voice *v = Slot(slot)) {
        v->pan = Clamp(pan, -10000, 10000);
        UpdateGains(*v);
    }
}

void VoicePlay(u32 slot, i32 restart, i32 looping) {
    std::lock_guard<std::mutex> hold(M.lock);
    if (Voice *v = Slot(slot)) {
        if (restart) v->position = 0;
        v->looping = looping != 0;
        v->playing = v->frames > 0;
    }
}

void VoiceStop(u32 slot) {
    std::lock_guard<std::mutex> hold(M.lock);
    if (Voice *v = Slot(slot)) v->playing = false;
}

i32 VoicePlaying(u32 slot) {
    std::lock_guard<std::mutex> hold(M.lock);
    Voice *v = Slot(slot);
    return v && v->playing ? 1 : 0;
}

HostStatus MusicPlay(const std::vector<MusicPiece> &pieces) {
    std::lock_guard<std::mutex> hold(M.lock);
    if (!M.open) return HOST_UNAVAILABLE;
    i32 left = M.music.gainLeft, right = M.music.gainRight;
    M.music = Music();
    M.music.gainLeft = left;
    M.music.gainRight = right;
    for (const MusicPiece &p : pieces) {
        // A piece must lie inside its track; an empty one is passed over.
        if (!p.frames || p.rate == 0) continue;
        u32 count = (u32)(p.frames->size() / 2);
        MusicPiece cut = p;
        cut.end = std::min(cut.end, count);
        if (cut.first >= cut.end) continue;
        M.music.pieces.push_back(cut);
    }
    if (M.music.pieces.empty()) {
        if (!pieces.empty()) {
            M.music.track = pieces.back().track;
            M.music.frame = pieces.back().end;
        }
        return HOST_OK;
    }
    M.music.position = (u64)M.music.pieces[0].first << 16;
    M.music.track = M.music.pieces[0].track;
    M.music.frame = M.music.pieces[0].first;
    M.music.playing = true;
    return HOST_OK;
}

void MusicStop() {
    std::lock_guard<std::mutex> hold(M.lock);
    M.music.playing = false;
    M.music.pieces.clear();
}

i32 MusicPosition(u32 *track, u32 *frame) {
    std::lock_guard<std::mutex> hold(M.lock);
    if (track) *track = M.music.track;
    if (frame) *frame = M.music.frame;
    return M.music.playing ? 1 : 0;
}

void MusicSetVolume(u32 left, u32 right) {
    std::lock_guard<std::mutex> hold(M.lock);
    M.music.gainLeft = (i32)((u64)std::min<u32>(left, 1000) * UNITY / 1000);
    M.music.gainRight = (i32)((u64)std::min<u32>(right, 1000) * UNITY / 1000);
}

} // namespace mixer
