// Writes the sound samples and the CD music tracks: tones, a decaying thud and
// short tunes, each synthesised from a few fixed notes.
#include "tools/datagen/sound_files.h"
#include <cmath>
#include <cstdio>
#include <filesystem>
#include "tools/datagen/datagen.h"

namespace {

constexpr double PI = 3.14159265358979323846;

void Put16(std::string &s, u32 v) {
    s += (char)(v & 0xFF);
    s += (char)((v >> 8) & 0xFF);
}

void Put32(std::string &s, u32 v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

void PutSample16(std::vector<u8> &out, double value) {
    i32 v = (i32)std::lround(value * 32767.0);
    v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
    out.push_back((u8)(v & 0xFF));
    out.push_back((u8)((v >> 8) & 0xFF));
}

// Two alternating tones, a quarter second each, as a horn sounds.
std::vector<u8> Klaxon() {
    const u32 rate = 11025;
    std::vector<u8> out;
    for (u32 i = 0; i < rate; ++i) {
        double frequency = (i / (rate / 4)) % 2 ? 523.25 : 659.25;
        double v = std::sin(2 * PI * frequency * i / rate) * 0.6;
        out.push_back((u8)std::lround(128 + v * 127));
    }
    return out;
}

// A low tone dying away quickly.
std::vector<u8> Bump() {
    const u32 rate = 22050;
    std::vector<u8> out;
    for (u32 i = 0; i < rate / 5; ++i) {
        double t = (double)i / rate;
        PutSample16(out, std::sin(2 * PI * 80 * t) * std::exp(-t * 25) * 0.9);
    }
    return out;
}

// One second of a 441 Hz sine at 22,050 Hz: exactly 441 whole cycles, so the
// loop joins without a click and a played frequency F sounds at F / 50 Hz.
std::vector<u8> InCar() {
    std::vector<u8> out;
    for (u32 i = 0; i < 22050; ++i) PutSample16(out, std::sin(2 * PI * 441 * i / 22050.0) * 0.5);
    return out;
}

// A short effect: a tone of whole cycles (so a looped one joins cleanly), or
// noise from a fixed generator when hertz is 0, faded in and out unless looped.
std::vector<u8> Effect(u32 hertz, u32 frames, bool loops, u32 seed) {
    std::vector<u8> out;
    u32 state = seed;
    for (u32 i = 0; i < frames; ++i) {
        double v;
        if (hertz) {
            v = std::sin(2 * PI * hertz * i / 22050.0);
        } else {
            state = state * 1664525u + 1013904223u;
            v = ((state >> 16) & 0xFFFF) / 32768.0 - 1.0;
        }
        double edge = loops ? 1.0 : std::fmin(1.0, std::fmin(i, frames - 1 - i) / 220.0);
        PutSample16(out, v * 0.4 * edge);
    }
    return out;
}

struct EffectFile {
    const char *name;
    u32 hertz, frames; // a looping tone's frames hold whole cycles
    bool loops;
};
const EffectFile EFFECTS[] = {
    {"fueloop.wav", 0, 11025, true},     {"skidbend.wav", 0, 8820, false},
    {"gravel5.wav", 0, 6615, false},     {"crowd2.wav", 0, 11025, true},
    {"gridrev1.wav", 150, 8820, false},  {"gridrev2.wav", 175, 8820, false},
    {"gridrev3.wav", 200, 8820, false},  {"gridoff1.wav", 225, 8820, false},
    {"gridoff2.wav", 250, 8820, false},  {"gridoff3.wav", 275, 8820, false},
    {"select1.wav", 880, 2205, false},   {"select2.wav", 990, 2205, false},
    {"crunch.wav", 0, 4410, false},      {"gear.wav", 330, 4410, false},
    {"airjack.wav", 0, 7717, false},     {"pa2.wav", 350, 10000, false},
    {"slowby.wav", 300, 10000, false},   {"fast1by.wav", 420, 10000, false},
    {"fast2by.wav", 460, 10000, false},  {"land.wav", 90, 4410, false},
    {"group.wav", 0, 9261, false},       {"water.wav", 0, 8379, false},
};

const double NOTES[4][8] = {
    {261.63, 329.63, 392.00, 523.25, 392.00, 329.63, 261.63, 196.00},
    {293.66, 369.99, 440.00, 587.33, 440.00, 369.99, 293.66, 220.00},
    {329.63, 415.30, 493.88, 659.25, 493.88, 415.30, 329.63, 246.94},
    {349.23, 440.00, 523.25, 698.46, 523.25, 440.00, 349.23, 261.63},
};

bool WriteSounds(const std::string &dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir + "/sfx", ec);
    std::filesystem::create_directories(dir + "/cdaudio", ec);
    bool ok = WriteText(dir + "/sfx/klaxon.wav", MakeWav(1, 11025, 8, Klaxon())) &&
              WriteText(dir + "/sfx/bump.wav", MakeWav(1, 22050, 16, Bump()));
    ok = ok && WriteText(dir + "/sfx/incar.wav", MakeWav(1, 22050, 16, InCar()));
    u32 seed = 1;
    for (const EffectFile &e : EFFECTS)
        ok = ok && WriteText(dir + "/sfx/" + e.name,
                             MakeWav(1, 22050, 16, Effect(e.hertz, e.frames, e.loops, seed++)));
    for (u32 t = FIRST_MUSIC_TRACK; t <= LAST_MUSIC_TRACK && ok; ++t) {
        char name[32];
        snprintf(name, sizeof name, "/cdaudio/track%02u.wav", t);
        ok = WriteText(dir + name, MakeWav(2, MUSIC_RATE, 16, MusicTrackSamples(t)));
    }
    return ok;
}

DataGenerator reg("sound samples and CD tracks", WriteSounds);

} // namespace

std::string MakeWav(u16 channels, u32 rate, u16 bits, const std::vector<u8> &samples) {
    std::string s = "RIFF";
    Put32(s, 36 + (u32)samples.size());
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, channels);
    Put32(s, rate);
    Put32(s, rate * channels * bits / 8);
    Put16(s, channels * bits / 8);
    Put16(s, bits);
    s += "data";
    Put32(s, (u32)samples.size());
    s.append(samples.begin(), samples.end());
    return s;
}

// Eight notes of half a second over a bass note, left and right
// slightly apart; four seconds in all.
std::vector<u8> MusicTrackSamples(u32 track) {
    const double *notes = NOTES[(track - FIRST_MUSIC_TRACK) % 4];
    const u32 noteFrames = MUSIC_RATE / 2;
    std::vector<u8> out;
    for (u32 n = 0; n < 8; ++n) {
        for (u32 i = 0; i < noteFrames; ++i) {
            double t = (double)i / MUSIC_RATE;
            double envelope = std::exp(-t * 3) * 0.4;
            double melody = std::sin(2 * PI * notes[n] * t) * envelope;
            double bass = std::sin(2 * PI * notes[0] / 2 * t) * 0.2;
            PutSample16(out, melody * 0.8 + bass);
            PutSample16(out, melody + bass * 0.8);
        }
    }
    return out;
}
