// Wildcard patterns ("*", "?", "[set]") matched against names, and pattern lists.
#pragma once
#include "engine/core/qtypes.h"

enum : i16 {
    WILD_MATCH = 1,        // valid match
    WILD_NAME_LONGER = 2,  // the name goes on after the pattern ended
    WILD_NAME_SHORTER = 3, // the name ended before the pattern
    WILD_SET_MISS = 4,     // a character set did not match
    WILD_CHAR_MISS = 5,    // a plain character did not match
    WILD_MALFORMED = 6,    // the pattern is malformed
};

// Case-sensitive.
i16 MatchWildcard(const char *pattern, const char *name);
i16 IsWildcardMatch(const char *pattern, const char *name);
i16 IsWildcardPattern(const char *text);
// Lists end with a null entry; see the rules in wildcard.cpp.
i16 MatchPatternList(const char *name, const char *const *include, const char *const *exclude);
