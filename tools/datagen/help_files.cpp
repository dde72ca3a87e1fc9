// The generated circuit's help file: a zone at each bend, the first one's
// text exactly as long as a zone allows.
#include <filesystem>
#include <string>
#include "tools/datagen/circuit.h"
#include "tools/datagen/datagen.h"

namespace {

bool WriteHelpFiles(const std::string &directory) {
    const CircuitModel circuit = MakeCircuit(CIRCUIT_DATA_SET_M);
    std::string text;
    const char *names[] = {"SLOW_FOR_THE_LEFT_HANDER_AND_KEEP_INSIDE", "RIGHT_HANDER", "HAIRPIN_BRAKE_EARLY",
                           "FAST_BEND"};
    u32 k = 0;
    for (const CircuitBend &bend : circuit.bends) {
        const i32 start = bend.first > 0 ? bend.first : 1;
        text += std::to_string(start) + " " + names[k++ % 4] + "\n";
    }
    std::error_code ec;
    std::filesystem::create_directories(directory + "/z/OW/help/circuit", ec);
    return WriteText(directory + "/z/OW/help/circuit/.hlp", text);
}

DataGenerator reg("help files", WriteHelpFiles);

}  // namespace
