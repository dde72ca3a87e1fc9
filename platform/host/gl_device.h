// The one 3D device both hosts offer: OpenGL through the process's context.
#pragma once
#include "platform/host/host.h"

// The GL device's record: hardware, render depths 16 and 32, a 24-bit Z
// buffer only, 1024 vertices a batch, every raster cap, and the texture
// formats 5-6-5, 1-5-5-5, 4-4-4-4 and 8-8-8-8, none palettised.
Device3D GLDeviceRecord();
// The host's list: the GL device, or none when QEN_DEVICE is "none".
u32 GLDeviceList(Device3D *list, Device3DDesc *software, u32 capacity);
