// Writes the generated data set: qen_datagen <directory>.
#include <cstdio>
#include <cstring>
#include "tools/datagen/datagen.h"

namespace {

const char USAGE[] = "usage: qen_datagen DIR\n"
                     "Writes the generated data set into the folder DIR (made when missing).\n";

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        fputs(USAGE, stdout);
        return 0;
    }
    // An option is never a folder's name: "./-x" writes into a folder named "-x".
    if (argc != 2 || argv[1][0] == '-') {
        fputs(USAGE, stderr);
        return 2;
    }
    return GenerateDataSet(argv[1]) ? 0 : 1;
}
