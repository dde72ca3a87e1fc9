// The display device's side of bitmaps: without a 3D device no picture has a
// device texture, so loading one gives none and freeing one only forgets it.
#include "engine/display2d/bitmap.h"

u32 DeviceBitmapLoads;

i32 WLoadBitmap(u16 n) {
    Bitmap *b = BitmapPointer(n);
    if (!b || !b->Pixels) return -1;
    ++DeviceBitmapLoads;
    b->Texture = NO_TEXTURE;
    return 0;
}

void WFreeTexture(Bitmap *bitmap) {
    if (bitmap) bitmap->Texture = NO_TEXTURE;
}
