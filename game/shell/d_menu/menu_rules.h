// Whether a menu item is greyed out and cannot be chosen.
#pragma once
#include "engine/core/qtypes.h"
#include "game/shell/d_menu/menu_items.h"

// 1 when disabled by one of its keyword rules, else 0.
i16 DItemIsDisabled(const DMenuItem *item);
