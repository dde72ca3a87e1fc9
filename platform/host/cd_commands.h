// The CD audio command interpreter shared by the backends: the multimedia
// command strings the platform sends ("open cdaudio wait", "play cdaudio from 4
// to 5", "status cdaudio mode", ...) played over music tracks stored as files.
//
// The disc is the folder "cdaudio" of the directory current when the device is
// opened: track n is "cdaudio\trackNN.wav" (two digits, from "track01.wav"), a
// PCM .wav file. Numbers below the highest present that have no file (or no
// valid one) are data tracks, which play nothing. With no track file at all
// there is no disc: "open" fails and the device stays closed.
#pragma once
#include "engine/core/qtypes.h"

// Error codes of the interpreter (0 is success).
enum : u32 {
    CDERR_UNKNOWN_COMMAND = 257,
    CDERR_UNKNOWN_DEVICE,
    CDERR_NOT_OPEN,
    CDERR_NO_DISC,
    CDERR_BAD_ARGUMENT,
    CDERR_ALREADY_OPEN,
    CDERR_NOT_READY, // no sound device to play through
};

// One command; status answers go into answer (always zero-terminated, cut to
// answerSize), every other command leaves it empty.
u32 CdCommand(const char *command, char *answer, u32 answerSize);
// Closes the device and forgets the disc (backend reset and shutdown).
void CdReset();
