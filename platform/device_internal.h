// What the 3D device's files share: each window's device record and the
// process's GL context.
#pragma once
#include "engine/core/qtypes.h"
#include "platform/execute_buffer.h"

struct Window;

struct DeviceWindow {
    u32 InUse;
    u8 *Commands; // the command buffer, CommandBytes long
    u32 CommandBytes;
    u32 Z; // a depth buffer was made
    ExecuteData Data;
    // GL objects, made at the window's first batch.
    u32 Ready;
    u32 Framebuffer, Colour, Depth, VertexArray, VertexBuffer, IndexBuffer;
    u16 Width, Height;
    u8 *Rgba;     // the port rectangle on its way to and from the device
    u16 *Indices; // primitives as GL indices
    u32 IndexCapacity;
    ExecuteVertex *Vertices; // the batch's vertices as they go up, vertex capacity long
    // The scene open on it.
    u32 InScene, Uploaded;
    i32 X0, Y0, X1, Y1;
};

DeviceWindow *DeviceOf(const Window *window);
// The context at first use; false (reported once) when it cannot be made.
bool DeviceContextReady();
// The context made current again when it exists; false when it does not.
bool DeviceContextCurrent();
// Forgets a reported context failure and the texture staging (tests).
void ResetDeviceContextReport();
void ResetTextureStaging();
// Frees the window's GL objects and buffers.
void FreeDeviceWindow(DeviceWindow *d);
