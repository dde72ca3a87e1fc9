// Writes the generated data set: qen_datagen <directory>.
#include <cstdio>
#include "tools/datagen/datagen.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: qen_datagen <directory>\n");
        return 2;
    }
    return GenerateDataSet(argv[1]) ? 0 : 1;
}
