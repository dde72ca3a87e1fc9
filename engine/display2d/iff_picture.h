// IFF pictures (.lbm, .bbm): chunk search, ByteRun1 bodies, file loaders.
#pragma once
#include "engine/core/qtypes.h"

// data holds dataSize bytes; dest (destSize bytes) or null for a new block.
u8 *DecodeIffPicture(const u8 *data, u32 dataSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut,
                     u8 *dest, u32 destSize);
u8 *LoadLbm(const char *name, u8 *dest, u32 destSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut);
u8 *LoadBbm(const char *name, u8 *dest, u32 destSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut);
// The first occurrence of the four-letter identifier in data[0..size), or
// null (also for an identifier of another length).
const u8 *FindIffChunk(const u8 *data, u32 size, const char *identifier);
// Unpacks the picture's body into a headerless file; returns the run buffer
// (the caller owns it) or null.
u8 *UnpackIffToRaw(const char *sourceName, u16 *widthOut, u16 *heightOut, u16 *bitsOut,
                   const char *destName);
// Decodes the body into dest (destSize bytes) with file NO_HANDLE, else writes
// it to the file; returns dest or the run buffer.
u8 *DecodeIffRuns(const u8 *data, u32 dataSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut,
                  u8 *dest, u32 destSize, u16 file);
