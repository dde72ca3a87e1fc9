// Wildcard patterns ("*", "?", "[set]") matched against names, and pattern lists.
#include "engine/core/wildcard.h"

namespace {

i16 MatchFrom(const char *p, const char *n);

// p is just past a "*".
i16 MatchAfterStar(const char *p, const char *n) {
    for (; *p == '*' || *p == '?'; p++) {
        if (*p == '?') {
            if (!*n) return WILD_NAME_SHORTER;
            n++;
        }
    }
    if (!*p) return WILD_MATCH;
    // Only positions that can start the rest are tried; a set can start anywhere.
    for (; *n; n++) {
        if (*p != '[' && *p != *n) continue;
        i16 result = MatchFrom(p, n);
        if (result == WILD_MATCH || result == WILD_NAME_SHORTER || result == WILD_MALFORMED)
            return result;
    }
    return WILD_NAME_SHORTER;
}

// p is on a "["; moves p onto the closing "]" when c belongs to the set.
i16 MatchSet(const char *&p, char c) {
    p++;
    bool negated = *p == '!' || *p == '^';
    if (negated) p++;
    if (*p == ']') return WILD_MALFORMED;
    bool member = false;
    while (*p != ']') {
        if (*p == '\\') p++;
        if (!*p) return WILD_MALFORMED;
        u8 low = (u8)*p, high = low;
        p++;
        if (*p == '-') {
            p++;
            if (*p == '\\') p++;
            if (!*p || (*p == ']' && p[-1] != '\\')) return WILD_MALFORMED;
            high = (u8)*p;
            p++;
        }
        if (low > high) {
            u8 swap = low;
            low = high;
            high = swap;
        }
        if ((u8)c >= low && (u8)c <= high) {
            member = true;
            break;
        }
    }
    if (member == negated) return WILD_SET_MISS;
    // Skip what is left of the set after the member that matched.
    while (*p != ']') {
        if (*p == '\\') p++;
        if (!*p) return WILD_MALFORMED;
        p++;
    }
    return WILD_MATCH;
}

i16 MatchFrom(const char *p, const char *n) {
    for (; *p; p++, n++) {
        if (!*n) return p[0] == '*' && p[1] == 0 ? WILD_MATCH : WILD_NAME_SHORTER;
        switch (*p) {
        case '*':
            return MatchAfterStar(p + 1, n);
        case '?':
            break;
        case '[': {
            i16 result = MatchSet(p, *n);
            if (result != WILD_MATCH) return result;
            break;
        }
        default:
            if (*p != *n) return WILD_CHAR_MISS;
            break;
        }
    }
    return *n ? WILD_NAME_LONGER : WILD_MATCH;
}

bool MatchesAny(const char *name, const char *const *list) {
    for (; *list; list++)
        if (MatchWildcard(*list, name) == WILD_MATCH) return true;
    return false;
}

} // namespace

i16 MatchWildcard(const char *pattern, const char *name) {
    return MatchFrom(pattern, name);
}

i16 IsWildcardMatch(const char *pattern, const char *name) {
    return MatchWildcard(pattern, name) == WILD_MATCH ? 1 : 0;
}

i16 IsWildcardPattern(const char *text) {
    for (; *text; text++)
        if (*text == '*' || *text == '?' || *text == '[') return 1;
    return 0;
}

// Without an exclude list the include list decides (none: everything; empty:
// nothing). With one, the include list is not looked at and the exclude list
// alone rules names out.
i16 MatchPatternList(const char *name, const char *const *include, const char *const *exclude) {
    if (!exclude) return !include || MatchesAny(name, include) ? 1 : 0;
    return MatchesAny(name, exclude) ? 0 : 1;
}
