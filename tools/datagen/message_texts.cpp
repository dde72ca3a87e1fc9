// The message texts: short upper-case wording for every number the game reads,
// "T<n>" for the rest, so that each line keeps its number.
#include "tools/datagen/message_texts.h"
#include <filesystem>
#include <map>
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "tools/datagen/datagen.h"

namespace {

// Blanks are written '_' (a blank would be kept too, but trailing ones would not).
const std::map<unsigned, const char *> &Wording() {
    static const std::map<unsigned, const char *> texts = {
        {TEXT_RIDER, "RIDER"},
        {TEXT_PLAYER, "PLAYER"},
        {183, "LAST_LAP"},
        {230, "LAP"},
        // The driving hints' captions, each after a blank: the zone's text
        // may stand before it.
        {242, "_EASE_OFF"},
        {243, "_BRAKE"},
        {244, "_WRONG_WAY"},
        {245, "_TAKE_CARE"},
        {246, "_GET_READY"},
        {247, "_GO!"},
        {248, "PIT_STOP_%s"},
        {249, "QUALIFYING"},
        {250, "CARS"},
        {251, "LAPS_%d_FUEL_%d_TYRES_%d_TIME_%s"},
        {252, "LAPS_%d_PIT_%s"},
        {253, "QUALIFYING_%s_LAPS_%d"},
        {254, "FUEL"},
        {255, "DAMAGE"},
        {256, "TYRES"},
        {257, "WING"},
        {258, "GEAR"},
        {259, "SPEED"},
        {260, "POSITION"},
        {261, "LAP_TIME"},
        {262, "BEST_LAP"},
        {263, "LAST_LAP_TIME"},
        {264, "AUTO_TYRES"},
        {265, "SOFT_TYRES"},
        {266, "HARD_TYRES"},
        {267, "WET_TYRES"},
        {268, "INTERMEDIATE_TYRES"},
        {269, "AHEAD"},
        {270, "BEHIND"},
        {271, "SPLIT"},
        {272, "FASTEST_SPLIT"},
        {273, "SPLIT_GAP"},
        {274, "OWN_BEST_SPLIT"},
        {275, "PREVIOUS_LAP_SPLIT"},
        {278, "ONE_LAP"},
        {279, "%d_LAPS"},
        {280, "ONE_LAP_AHEAD"},
        {281, "%d_LAPS_AHEAD"},
        {300, "SAVE_REPLAY_%s"},
        {301, "REPLAY_SAVED_%s"},
        {302, "CANNOT_OPEN_%s"},
        {303, "PLAY"},
        {304, "STOP"},
        {305, "PAUSE"},
        {306, "REWIND"},
        {307, "FAST_FORWARD"},
        {308, "STEP_BACK"},
        {309, "STEP_FORWARD"},
        {310, "START"},
        {311, "SAVE"},
        {312, "LOAD"},
        {313, "END"},
        {314, "EXIT"},
        {316, "FASTEST_LAP"},
        {321, "LAPS_LEFT"},
        {322, "RACE"},
        {TEXT_MPH, "MPH"},
        {336, "TIME"},
        {337, "FINISHED"},
        {339, "CHEQUERED_FLAG"},
        {340, "REPLAY"},
        {348, "ACTION_REPLAY"},
        {TEXT_ORDINAL_ST, "ST"},
        {TEXT_ORDINAL_ND, "ND"},
        {TEXT_ORDINAL_RD, "RD"},
        {TEXT_ORDINAL_TH, "TH"},
        {395, "PAUSED"},
        {TEXT_OF, "OF"},
        {408, "WRONG_WAY"},
        {409, "GO"},
        {TEXT_KMH, "KM/H"},
        {TEXT_RACE_NUMBERS, "RN123456"},
        {TEXT_PIT_SPEEDING, "PIT_LANE_SPEEDING_PENALTY"},
        {TEXT_SHORTCUT, "SHORTCUT_PENALTY"},
        {TEXT_PIT, "PIT_STOP"},
        {TEXT_STOP_GO, "STOP_AND_GO"},
        {TEXT_PENALTY_SERVED, "PENALTY_SERVED"},
        {TEXT_PENALTY_NOT_SERVED, "PENALTY_NOT_SERVED"},
        {TEXT_STEER_LINEARITY, "STEERING_LINEARITY_%d"},
        {TEXT_AUTO_BRAKE, "AUTO_BRAKE"},
        {TEXT_STEER_ASSIST, "STEERING_ASSIST"},
        {TEXT_HELP, "HELP"},
        {TEXT_AUTOMATIC, "AUTOMATIC_GEARS"},
        {TEXT_MANUAL, "MANUAL_GEARS"},
        {TEXT_MENU_REPLAY, "REPLAY"},
        {TEXT_MENU_CONTINUE, "CONTINUE"},
        {TEXT_MENU_QUIT_RACE, "QUIT_RACE"},
        {TEXT_MENU_QUIT_SESSION, "QUIT_SESSION"},
        {TEXT_QUIT_QUESTION, "QUIT_Y/N"},
        {TEXT_HELP_PATH, "z\\OW\\help\\"},
        {TEXT_PRACTICE, "PRACTICE"},
        {TEXT_FREE_PRACTICE, "FREE_PRACTICE"},
        {TEXT_QUALIFYING, "QUALIFYING"},
        {TEXT_RACE, "RACE"},
        {TEXT_LOADING_HEADING, "LOADING"},
        {426, "NOVICE"},
        {427, "EASY"},
        {428, "MEDIUM"},
        {429, "HARD"},
        {430, "EXPERT"},
        {431, "CHAMPION"},
        {432, "ARCADE"},
        {433, "SIMULATION"},
        {434, "CHAMPIONSHIP"},
        {435, "SINGLE_RACE"},
        {TEXT_TYRE_WEAR, "TYRE_WEAR"},
        {TEXT_YES, "YES"},
        {TEXT_NO, "NO"},
        {TEXT_DAMAGE, "DAMAGE"},
        {TEXT_LAPS_CAPTION, "LAPS"},
        {TEXT_LAP_LENGTH, "LAP_LENGTH"},
        {TEXT_RACE_DISTANCE, "RACE_DISTANCE"},
        {TEXT_BEST_LAP_CAPTION, "BEST_LAP"},
        {TEXT_NO_TIME, "NO_TIME"},
        {TEXT_KM, "KM"},
        {TEXT_MILES, "MILES"},
        {TEXT_HELP_CAPTION, "HELP_"},
        {TEXT_AUTO_BRAKE_CAPTION, "AUTO_BRAKE_"},
        {TEXT_STEERING_CAPTION, "STEERING_ASSIST_"},
        {TEXT_ON, "ON"},
        {TEXT_OFF, "OFF"},
        {TEXT_BEST_LAP_LABEL, "BEST_LAP"},
        {TEXT_EVENT_TITLE, "%s_%d_MINUTES_%d_LAPS"},
        {TEXT_CAUGHT_CHASE_CAR, "CAUGHT_THE_CHASE_CAR"},
        {TEXT_BONUS, "BONUS"},
        {TEXT_ENGINE_OVERHEATING, "ENGINE_OVERHEATING"},
        {TEXT_CHASE_CLOSE, "%s_IS_CLOSE"},
        {TEXT_CHASE_LOST, "%s_GOT_AWAY"},
    };
    return texts;
}

DataGenerator reg("message texts", WriteMessageTexts);

} // namespace

std::string GeneratedMessageTexts() {
    std::string text;
    for (unsigned n = 0; n < MAX_TEXT; ++n) {
        auto found = Wording().find(n);
        text += found != Wording().end() ? found->second : "T" + std::to_string(n);
        text += "\n";
    }
    return text;
}

bool WriteMessageTexts(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/info", ec);
    return WriteText(directory + "/info/ENGLISH0.mss", GeneratedMessageTexts());
}
