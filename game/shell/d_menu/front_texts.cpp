// Module 1 read once for the front end, by whichever of its users opens first.
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/message_texts.h"

void EnsureFrontTexts() {
    for (u32 i = 0; i < MAX_TEXT; ++i)
        if (ClassTexts[i]) return;
    ReadTextFile(TEXT_MODULE_CLASS);
}
