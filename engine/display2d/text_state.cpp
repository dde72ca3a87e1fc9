// The persistent text state: transparency, spacings, the control-code limit and
// the held drawing target.
#include "engine/display2d/font_internal.h"
#include "engine/display2d/layer2d.h"

void SetTextTransparent() {
    TextFlags |= TF_TRANSPARENT;
}
void SetTextOpaque() {
    TextFlags &= ~TF_TRANSPARENT;
}

// Spacings belong to the current font's entry; the current copies follow it.
void SetCharSpacing(i16 n) {
    if (!FontTable || CurrentFontId >= MAXFONTS) return;
    FontTable[CurrentFontId].CharSpacing = (u16)n;
    CurrentCharSpacing = n;
}

void SetLineSpacing(i16 n) {
    if (!FontTable || CurrentFontId >= MAXFONTS) return;
    FontTable[CurrentFontId].LineSpacing = (u16)n;
    CurrentLineSpacing = n;
}

void SetMinimumChar(i32 code) {
    MinimumChar = code;
}

void HoldDrawTarget() {
    TextFlags |= TF_HOLD_TARGET;
}
void ReleaseDrawTarget() {
    TextFlags &= ~TF_HOLD_TARGET;
}
