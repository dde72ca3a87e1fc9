// The message-text file of the data set's one language, "info\ENGLISH0.mss".
#pragma once
#include <string>

// The file's text: one line per number 0..499, none empty.
std::string GeneratedMessageTexts();
bool WriteMessageTexts(const std::string &directory);
