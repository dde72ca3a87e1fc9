// The message texts: the wording of every number the game reads, upper case as
// the messages show it, "T<n>" for the numbers nothing reads, so that each
// line keeps its number.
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
        // The position line of a qualifier without a timed lap.
        {183, "NO_TIMED_LAP"},
        {230, "LAP"},
        // The driving hints' captions, each after a blank: the zone's text
        // may stand before it.
        {242, "_EASE_OFF"},
        {243, "_BRAKE"},
        {244, "_WRONG_WAY"},
        {245, "_TAKE_CARE"},
        {246, "_GET_READY"},
        {247, "_GO!"},
        // The pit stop's line: a penalty served, a computer car's stop, a
        // qualifier's session (caption, clock, caption, cars, stop clock) and
        // a player's fuel with the laps it lasts.
        {248, "STOP_AND_GO_%s"},
        {249, "SESSION_"},
        {250, "_CARS_"},
        {251, "LAP_%d_FUEL_%d_(%d_LAPS)_%s"},
        {252, "LAP_%d_PIT_STOP_%s"},
        {253, "TIME_LEFT_%s_-_%d_CARS_ON_TRACK"},
        // After a car's name and a blank: penalty, retired, finished, another
        // car out, session over, winner.
        {255, "STOP_AND_GO_PENALTY"},
        {256, "HAS_RETIRED"},
        {257, "OUT_OF_THE_RACE"},
        {258, "FINISHED"},
        {259, "IS_OUT_OF_THE_RACE"},
        {260, "SESSION_OVER"},
        {261, "PIT_THIS_LAP"},
        // Captions before a name and a time: the parts are laid side by side.
        {262, "BEST_LAP:_"},
        {263, "WINS_THE_RACE!"},
        {264, "PIT_TYRES:_AUTOMATIC"},
        {265, "PIT_TYRES:_SOFT"},
        {266, "PIT_TYRES:_MEDIUM"},
        {267, "PIT_TYRES:_HARD"},
        {268, "PIT_TYRES:_WET"},
        {269, "AHEAD:_"},
        {270, "BEHIND:_"},
        {271, "SPLIT"},
        {272, "_FASTEST_"},
        {274, "_OWN_BEST_"},
        {275, "_LAST_LAP_"},
        {278, "1_LAP"},
        {279, "%d_LAPS"},
        {280, "1_LAP"},
        {281, "%d_LAPS"},
        // The replay file's status line, each with the file's name.
        {300, "CANNOT_SAVE_%s"},
        {301, "REPLAY_SAVED_AS_%s"},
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
        {316, "NEW_TRACK_RECORD:_"},
        {321, "LOW_ON_FUEL"},
        {322, "SCREEN_SAVED"},
        {TEXT_MPH, "MPH"},
        {336, "TIMED_LAP"},
        {337, "FINISHED"},
        {339, "DETAIL_MODE"},
        {340, "REPLAY_CAMERA_HELD"},
        {348, "ACTION_REPLAY"},
        {TEXT_ORDINAL_ST, "ST"},
        {TEXT_ORDINAL_ND, "ND"},
        {TEXT_ORDINAL_RD, "RD"},
        {TEXT_ORDINAL_TH, "TH"},
        {395, "END_OF_THE_REPLAY"},
        {TEXT_OF, "OF"},
        {408, "BONUS_MODE_UNLOCKED"},
        {409, "CHASE_MODE_UNLOCKED"},
        {TEXT_KMH, "KM/H"},
        // The gear letters: reverse, neutral, then the gears.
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
        {TEXT_QUIT_QUESTION, "QUIT_THE_RACE?_(Y/N)"},
        {TEXT_STATIONARY_WARNING, "HAS_STOPPED:_MOVE_OR_BE_RETIRED"},
        {TEXT_HELP_PATH, "z\\OW\\help\\"},
        {TEXT_PRACTICE, "PRACTICE"},
        {TEXT_FREE_PRACTICE, "FREE_PRACTICE"},
        {TEXT_QUALIFYING, "QUALIFYING"},
        {TEXT_RACE, "RACE"},
        {TEXT_LOADING_HEADING, "LOADING"},
        {TEXT_DIFFICULTY_0 + 0, "NOVICE"},
        {TEXT_DIFFICULTY_0 + 1, "EASY"},
        {TEXT_DIFFICULTY_0 + 2, "MEDIUM"},
        {TEXT_DIFFICULTY_0 + 3, "HARD"},
        {TEXT_DIFFICULTY_0 + 4, "EXPERT"},
        {TEXT_DIFFICULTY_0 + 5, "ACE"},
        // In the order of the game types, as the front end names them.
        {TEXT_GAME_TYPE_0 + 0, "ARCADE"},
        {TEXT_GAME_TYPE_0 + 1, "SIMULATION"},
        {TEXT_GAME_TYPE_0 + 2, "SINGLE_RACE"},
        {TEXT_GAME_TYPE_0 + 3, "CHAMPIONSHIP"},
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
        {TEXT_DCONFIRM_SECOND_LINE, "PRESS_Y_FOR_YES_OR_N_FOR_NO"},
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
