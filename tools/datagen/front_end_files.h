// The front end's files of the data generator: the menu tree "d\menu.mnu", the
// front end's message texts, its fonts and its wallpapers.
#pragma once
#include <string>

// The whole menu the game's front end runs.
std::string GeneratedMenu();
// "d\OW\text\ENGLISH1.mss": one line per number up to the credits.
std::string GeneratedFrontTexts();
bool WriteFrontEndFiles(const std::string &directory);
