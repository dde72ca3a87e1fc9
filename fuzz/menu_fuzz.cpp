// Fuzz target: any file as the menu description "d\menu.mnu", read and linked,
// dumped, and every item's disable rules asked; the items must stay within
// their table and fields.
// Seeds: d/menu.mnu
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "fuzz/fuzz_support.h"
#include "game/shell/d_menu/menu_items.h"
#include "game/shell/d_menu/menu_rules.h"
#include "game/shell/game_cfg.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    std::error_code ec;
    std::filesystem::create_directories("d", ec);
    strcpy(FrontEndHdPath, ".\\");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("d/menu.mnu", data, size)) return 0;
    if (DMenuInitialize() == 0) {
        if (DNumMenuItems > DMAXNUMMENUITEMS) abort();
        DMenuDump();
        for (u16 i = 0; i < DNumMenuItems; ++i) {
            const DMenuItem &item = DMenuItems[i];
            if (item.childCount > DMAXMENUCHILDREN) abort();
            for (u16 c = 0; c < item.childCount; ++c)
                if (item.children[c] >= DNumMenuItems) abort();
            if (!memchr(item.text, 0, sizeof item.text) || !memchr(item.label, 0, sizeof item.label))
                abort();
            DItemIsDisabled(&item);
        }
    }
    DMenuFree();
    ResetFuzzEngine();
    return 0;
}
