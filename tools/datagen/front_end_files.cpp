// The front end's files: the menu, module 1's texts, the front-end fonts and
// the wallpapers.
#include "tools/datagen/front_end_files.h"
#include <filesystem>
#include <map>
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/message_texts.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/front_end_art.h"

namespace {

// Blanks are written '_' as in module 0's file.
const std::map<unsigned, const char *> &FrontWording() {
    // Built on the first call and kept for later ones. The keys are message numbers, so an entry's
    // place in this list does not matter: its number alone decides its line in the file. A number
    // given twice keeps its first text and drops the second without an error, so check for the
    // number before adding an entry. A name ending in _0 is the base of a run, so FT_TYRE_0 + 3 is
    // the run's fourth text, "WET".
    static const std::map<unsigned, const char *> texts = {
        {FT_YES, "ON"},
        {FT_NO, "OFF"},
        {FT_UNNAMED_KEY, "???"},
        {FT_QUIT_QUESTION, "QUIT_THE_GAME?"},
        {FT_PRESS_CONTROL, "PRESS_A_CONTROL"},
        {FT_RACE_DISTANCE, "RACE_DISTANCE"},
        {FT_RIDER_NAME_FORMAT, "DRIVER_%d"},
        {FT_TEAM_NAME_FORMAT, "TEAM_%d"},
        {FT_ONE_PLAYER, "ONE_PLAYER"},
        {FT_TWO_PLAYERS, "TWO_PLAYERS"},
        {FT_DIFFICULTY_0 + 0, "NOVICE"},
        {FT_DIFFICULTY_0 + 1, "EASY"},
        {FT_DIFFICULTY_0 + 2, "MEDIUM"},
        {FT_DIFFICULTY_0 + 3, "HARD"},
        {FT_DIFFICULTY_0 + 4, "EXPERT"},
        {FT_DIFFICULTY_0 + 5, "ACE"},
        {FT_GAME_TYPE_0 + 0, "ARCADE"},
        {FT_GAME_TYPE_0 + 1, "SIMULATION"},
        {FT_GAME_TYPE_0 + 2, "SINGLE_RACE"},
        {FT_GAME_TYPE_0 + 3, "CHAMPIONSHIP"},
        {FT_CONTROLLER_0 + 0, "JOYSTICK"},
        {FT_CONTROLLER_0 + 1, "JOYSTICK_2"},
        {FT_CONTROLLER_0 + 2, "MOUSE"},
        {FT_CONTROLLER_0 + 3, "KEYBOARD"},
        {FT_CONTROLLER_0 + 4, "WHEEL"},
        {FT_CONTROLLER_0 + 5, "GAMEPAD"},
        {FT_DETAIL_0 + 0, "LOW"},
        {FT_DETAIL_0 + 1, "MEDIUM"},
        {FT_DETAIL_0 + 2, "HIGH"},
        {FT_COLOUR_DEPTH_0 + 0, "256_COLOURS"},
        {FT_COLOUR_DEPTH_0 + 1, "65536_COLOURS"},
        {FT_COLOUR_DEPTH_0 + 2, "TRUE_COLOUR"},
        {FT_FOG_0 + 0, "NO_FOG"},
        {FT_FOG_0 + 1, "FOG"},
        {FT_FOG_0 + 2, "TRACK_FOG"},
        {FT_OPTIMISATION_0 + 0, "BEST_LOOKS"},
        {FT_OPTIMISATION_0 + 1, "GOOD_LOOKS"},
        {FT_OPTIMISATION_0 + 2, "BALANCED"},
        {FT_OPTIMISATION_0 + 3, "FAST"},
        {FT_OPTIMISATION_0 + 4, "FASTER"},
        {FT_OPTIMISATION_0 + 5, "FASTEST"},
        {FT_TYRE_0 + 0, "SOFT"},
        {FT_TYRE_0 + 1, "MEDIUM"},
        {FT_TYRE_0 + 2, "HARD"},
        {FT_TYRE_0 + 3, "WET"},
        {FT_DEVICE_0 + 0, "N/A"},
        {FT_DEVICE_0 + 1, "MOUSE"},
        {FT_DEVICE_0 + 2, "KEY"},
        {FT_DEVICE_0 + 3, "JOY"},
        {FT_DEVICE_0 + 4, "PAD"},
        // The lobby's line for each network status, and its choices.
        {FT_LOBBY_TITLE_0 + 0, "NETWORK_OFF"},
        {FT_LOBBY_TITLE_0 + 1, "NOT_IN_A_NETWORK_GAME"},
        {FT_LOBBY_TITLE_0 + 2, "JOINING_A_GAME..."},
        {FT_LOBBY_TITLE_0 + 3, "HOSTING_A_GAME"},
        {FT_LOBBY_TITLE_0 + 4, "JOINED:_WAITING_FOR_THE_HOST"},
        {FT_LOBBY_TITLE_0 + 5, "LOOKING_FOR_GAMES..."},
        {FT_LOBBY_TITLE_0 + 6, "GAME_FOUND"},
        {FT_LOBBY_TITLE_0 + 7, "GAME_STARTING"},
        {FT_LOBBY_TITLE_0 + 8, "NETWORK_ERROR"},
        {FT_LOBBY_HOST, "HOST_A_GAME"},
        {FT_LOBBY_START, "START_THE_RACE"},
        {FT_LOBBY_LEAVE, "LEAVE_THE_GAME"},
        {FT_LOBBY_JOIN, "JOIN_THIS_GAME"},
        {FT_ROUND, "ROUND"},
        {FT_EVENT_TITLE, "TRACK:"},
        {FT_LOBBY_GAME, "%s,_%d_LAPS"},
        {FT_LOBBY_NO_GAME, "NO_GAME_DETAILS_YET"},
        {FT_LOBBY_PLAYERS, "%d_PLAYERS"},
        {FT_LOBBY_ABANDONED, "GAME_ABANDONED"},
        {FT_ALL_CARS, "ALL"},
        {FT_NO_FINISH, "DID_NOT_FINISH"},
        {FT_ROUND_OF, "ROUND_%d_OF_%d:"},
        {FT_NEW_CHAMPIONSHIP, "START_A_NEW_CHAMPIONSHIP?"},
        {FT_RESULTS_TITLE, "RACE_RESULTS"},
        {FT_GRID_TITLE, "QUALIFYING:_THE_GRID"},
        {FT_LEAGUE_TITLE, "CHAMPIONSHIP_STANDINGS"},
        {FT_HEAD_POSITION, "POS"},
        {FT_HEAD_DRIVER, "DRIVER"},
        {FT_HEAD_TIME, "TIME_/_GAP"},
        {FT_HEAD_BEST_LAP, "BEST_LAP"},
        {FT_HEAD_POINTS, "POINTS"},
        {FT_NO_LAP_TIME, "NO_LAP_TIME"},
        {FT_CREDITS_FIRST + 0, "PROGRAMMING"},
        {FT_CREDITS_FIRST + 1, "THE_QEN_TEAM"},
        {FT_CREDITS_FIRST + 2, "TRACKS"},
        {FT_CREDITS_FIRST + 3, "THE_GENERATOR"},
    };
    return texts;
}

// Constructed at static initialisation, before main, which hands the writer over under this name
// without a call from elsewhere.
DataGenerator reg("front end", WriteFrontEndFiles);

} // namespace

// Line n of the result, counted from 0, is text n, so a text's number is carried by its position
// alone. A number without wording still needs a line with something on it, or every later text
// would move up by one.
std::string GeneratedFrontTexts() {
    // The credits are the last texts: an empty line counts for nothing, so the
    // empty pair that ends them is the end of the file.
    std::string text;
    // The 4 matches the credit entries at FT_CREDITS_FIRST + 0 to + 3. A wording whose number lies
    // at or past this bound is left out silently, so raise the bound along with any added credit.
    for (unsigned n = 0; n < FT_CREDITS_FIRST + 4; ++n) {
        auto found = FrontWording().find(n);
        // A gap is filled with its own number: were 7 missing from the map, its line would read
        // "F7".
        text += found != FrontWording().end() ? found->second : "F" + std::to_string(n);
        text += "\n";
    }
    return text;
}

// Writes the menu, the texts and the art in turn. A failure does not stop the later writers, but
// the result is true only if all of them succeeded.
bool WriteFrontEndFiles(const std::string &directory) {
    std::error_code ec;
    // Comes first because it also creates "d", where the menu goes. Directories that already exist
    // are no error, and the error_code form reports trouble without throwing.
    std::filesystem::create_directories(directory + "/d/OW/text", ec);
    bool ok = WriteText(directory + "/d/menu.mnu", GeneratedMenu());
    // The call stands left of && so that it runs even when ok is already false; "ok &&
    // WriteText(...)" would skip it.
    ok = WriteText(directory + "/d/OW/text/ENGLISH1.mss", GeneratedFrontTexts()) && ok;
    ok = WriteFrontEndArt(directory) && ok;
    return ok;
}
