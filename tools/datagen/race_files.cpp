// The files a race opens beside the track's own: the miscellaneous shapes,
// the empty placed-object list the viewports start with, and the track's
// light list with its sun; and a list of every command-line switch.
#include <filesystem>
#include "tools/datagen/datagen.h"

namespace {

bool WriteRaceFiles(const std::string &directory) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const std::string &d : {directory + "/z/OW/obs", directory + "/z/misc/obs",
                                 directory + "/lights"})
        fs::create_directories(d, ec);
    return WriteText(directory + "/switches.txt",
                     "/Cabcdefghijklmnop\n/D1\n/L5\n/P2\n/Q\n/S1\n/X800\n/Y600\n/c8\n/d2\n/h3\n"
                     "/m2\n/n7\n/p3\n/s120\n/t2\n/v9\n/w3\n/xd\n/xp\n/xq\n/xr\n") &&
           WriteText(directory + "/z/OW/obs/misc.obs", "; Shapes a race may place; none yet.\n") &&
           WriteText(directory + "/z/misc/obs/empty.txt", "; No placed objects.\n") &&
           WriteText(directory + "/lights/kx.lts",
                     "; Name; x,y,z[,target x,y,z]; reach, or -1 for none.\n"
                     "light1\n0,200000,0,0,0,0\n-1\n\n");
}

DataGenerator reg("race files", WriteRaceFiles);

} // namespace
