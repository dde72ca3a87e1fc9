// Stand-in until the picture screens arrive (Present 2): no slide is drawn.
#include "engine/display2d/font.h"
#include "game/shell/pending_startup.h"
#include "game/shell/structure_file.h"

void ShowDemoPictures(u16, u16 intro) {
    NotePendingCall(intro ? "ShowDemoPictures intro" : "ShowDemoPictures outro");
}

