// The game views file: the program's own table of 22 views, checksummed, so
// that race loading finds it.
#include <filesystem>
#include "game/presentation/game_views.h"
#include "game/shell/checksummed_file.h"
#include "tools/datagen/datagen.h"

namespace {

bool WriteGameViewsFile(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/z/misc", ec);
    ResetGameViews();
    return SaveChecksummedFile((directory + "/z/misc/OWcam.bin").c_str(), GameViews, sizeof GameViews) == 0;
}

DataGenerator reg("game views", WriteGameViewsFile);

}  // namespace
