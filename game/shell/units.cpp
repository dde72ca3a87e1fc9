// Unit conversions; the products are formed in 64 bits so no speed overflows.
#include "game/shell/units.h"

i32 SpeedToMph(i32 speed) { return (i32)((i64)speed * 3600 / 160900); }
i32 SpeedToKph(i32 speed) { return (i32)((i64)speed * 3600 / 100000); }
i32 MphToSpeed(i32 mph) { return (i32)((i64)mph * 160900 / 3600); }
i32 ScaleToFaringDial(i32 value) { return (i32)((double)value * 32.0 / 39.0); }
i16 ScaleToFaringDialInt(i16 value) { return (i16)((i32)value * 32 / 39); }
