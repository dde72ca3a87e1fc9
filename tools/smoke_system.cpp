// Smoke run of the engine's system open and close on the headless platform:
// run it in a directory holding the generated "config.dat".
#include <cstdio>
#include <fstream>
#include <sstream>
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"

int main() {
    HeadlessSetEcho(true);
    if (OpenSystem(0x18) != 0) {
        fprintf(stderr, "smoke_system: OpenSystem failed\n");
        return 1;
    }
    CloseSystem();

    std::ifstream in("error.log");
    std::stringstream log;
    log << in.rdbuf();
    if (log.str().find("Memory left unfreed") != std::string::npos ||
        log.str().find("left open") != std::string::npos) {
        fprintf(stderr, "smoke_system: error.log reports leaks\n");
        return 1;
    }
    if (log.str().find("Closing down - done..\n") == std::string::npos) {
        fprintf(stderr, "smoke_system: error.log misses the close-down lines (ErrorLog=1?)\n");
        return 1;
    }
    // The console closes with the platform, so the last line is read back from the log.
    printf("smoke_system: error.log ends with \"Closing down - done..\", no leak reports\n");
    return 0;
}
