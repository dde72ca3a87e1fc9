// Numbers of the message texts the code reads (lines of the language's ".mss"
// file, counted from 0 without the empty lines). 420..499 hold the texts with no
// number of their own, one range per part of the game.
#pragma once
#include "engine/core/qtypes.h"

enum : u16 {
    TEXT_RIDER = 85,   // its first word names the computer drivers
    TEXT_PLAYER = 128, // its first word names the human players
    TEXT_KMH = 411,
    TEXT_MPH = 334,
    TEXT_ORDINAL_ST = 356,
    TEXT_ORDINAL_ND = 357,
    TEXT_ORDINAL_RD = 358,
    TEXT_ORDINAL_TH = 359,
    TEXT_OF = 396,
    TEXT_RACE_NUMBERS = 413,

    // 420..459: the race's messages, panels and menus.
    TEXT_HELP_PATH = 420,  // the folder of the help files, with its separator
    TEXT_PRACTICE = 421,
    TEXT_FREE_PRACTICE = 422,
    TEXT_QUALIFYING = 423,
    TEXT_RACE = 424,
    TEXT_LOADING_HEADING = 425,
    TEXT_DIFFICULTY_0 = 426,  // to 431
    TEXT_GAME_TYPE_0 = 432,   // to 435
    TEXT_TYRE_WEAR = 436,
    TEXT_YES = 437,
    TEXT_NO = 438,
    TEXT_DAMAGE = 439,
    TEXT_LAPS_CAPTION = 440,
    TEXT_LAP_LENGTH = 441,
    TEXT_RACE_DISTANCE = 442,
    TEXT_BEST_LAP_CAPTION = 443,
    TEXT_NO_TIME = 444,
    TEXT_KM = 445,
    TEXT_MILES = 446,
    TEXT_HELP_CAPTION = 447,  // each of these three ends in '_': "%s%s" joins them
    TEXT_AUTO_BRAKE_CAPTION = 448,
    TEXT_STEERING_CAPTION = 449,
    TEXT_ON = 450,
    TEXT_OFF = 451,
    TEXT_DCONFIRM_SECOND_LINE = 452,
    // 460..479: race rules, their messages and menu items.
    TEXT_PIT_SPEEDING = 460,
    TEXT_SHORTCUT = 461,
    TEXT_PIT = 462,
    TEXT_STOP_GO = 463,
    TEXT_PENALTY_SERVED = 464,
    TEXT_PENALTY_NOT_SERVED = 465,
    TEXT_STEER_LINEARITY = 466,  // "d": the linearity in percent
    TEXT_AUTO_BRAKE = 467,
    TEXT_STEER_ASSIST = 468,
    TEXT_HELP = 469,
    TEXT_AUTOMATIC = 470,
    TEXT_MANUAL = 471,
    TEXT_MENU_REPLAY = 472,
    TEXT_MENU_CONTINUE = 473,
    TEXT_MENU_QUIT_RACE = 474,
    TEXT_MENU_QUIT_SESSION = 475,
    TEXT_QUIT_QUESTION = 476,
    TEXT_STATIONARY_WARNING = 479, // after the player's name, to all, while the car stands too long
    // 480..481: loading captions.
    TEXT_BEST_LAP_LABEL = 480,
    TEXT_EVENT_TITLE = 481, // "sdd": the track, the time limit in minutes, the lap count
    // 482..489: the chase and the bonus.
    TEXT_CAUGHT_CHASE_CAR = 482,
    TEXT_BONUS = 483,
    // 490..494: the handling model's warnings.
    TEXT_ENGINE_OVERHEATING = 490,
    // 495..499: the chase's warnings, each "s".
    TEXT_CHASE_CLOSE = 495,
    TEXT_CHASE_LOST = 496,
};
