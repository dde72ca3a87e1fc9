// Message texts: the two text modules read from the language's files, their
// lookups, and the formatting of texts that come from data.
#include "game/shell/message_texts.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/structure_file.h"

// Loads a language's message lines into one memory block per module, hands them out by number and
// formats them with checked arguments. ReadTextFile frees the module's old block, builds the file
// name from the chosen language and lets ParseTextLines fill the block and the pointer table that
// GameText and ClassText read. UserData and LanguageInfo have to be filled before that. The
// pointers stay good only until the module is read again or freed. FormatGameText goes through
// FormatCheckedTextV, which compares text and signature before an argument is fetched.
const char *GameTexts[MAX_TEXT];
const char *ClassTexts[MAX_TEXT];

namespace {

constexpr u32 LANGUAGES = 16;
// Numbers past the table share the last flag of the once-only reports.
constexpr u32 REPORT_FLAGS = MAX_TEXT + 1;

struct TextState {
    char *buffers[TEXT_MODULES];
    u8 reported[REPORT_FLAGS]; // FormatGameText's report made for this number
};
TextState T;

const char **TableOf(u16 module) { return module == TEXT_MODULE_GAME ? GameTexts : ClassTexts; }

const char *Lookup(const char **table, u32 number) {
    if (number >= MAX_TEXT || !table[number]) return "";
    return table[number];
}

// Clears the pointer table along with the block, because its entries point into that block and a
// later lookup would read freed memory. A module that was not loaded is fine here.
void FreeModule(u16 module) {
    if (T.buffers[module]) QFree(T.buffers[module]);
    T.buffers[module] = nullptr;
    memset(TableOf(module), 0, MAX_TEXT * sizeof(const char *));
}

// The language the user data chose; one past the list is the first language.
const LanguageEntry &ChosenLanguage() {
    u32 index = UserData.Language;
    if (index >= LANGUAGES) {
        Error(ERR_MINOR, EC_FILES, "Language %d is not in the language list\n", (int)index);
        index = 0;
    }
    return LanguageInfo.Languages[index];
}

} // namespace

const char *GameText(u32 number) { return Lookup(GameTexts, number); }
const char *ClassText(u32 number) { return Lookup(ClassTexts, number); }

// Writes no more bytes than it reads, so a destination as large as the line is enough. The line
// A_B\n, with backslash and n as two characters, becomes A, blank, B, 13 and the NUL, and the
// result is 5.
u32 UnescapeTextLine(char *destination, const char *line) {
    if (!line[0]) return 0;
    u32 out = 0;
    for (u32 in = 0;; ++in) {
        char c = line[in];
        if (c == '\\' && line[in + 1] == 'n') {
            c = 13;
            ++in;
        } else if (c == '_') {
            c = ' ';
        }
        destination[out++] = c;
        if (c == 0) return out;
    }
}

// Packs the texts end to end, each with its NUL. An empty line takes no number, so the texts after
// it close up. On a limit the table keeps the entries made so far, which ReadTextFile then drops.
TextParseResult ParseTextLines(u16 handle, char *buffer, const char **table) {
    memset(table, 0, MAX_TEXT * sizeof(const char *));
    char line[TEXT_LINE_BYTES];
    char text[TEXT_LINE_BYTES];
    u32 count = 0, used = 0;
    while (FileReadLine(handle, line, FRL_CONFIG, TEXT_LINE_BYTES) == 0) {
        u32 bytes = UnescapeTextLine(text, line);
        if (bytes == 0) continue;
        // Tested only once another text has been read, so a file with exactly 500 texts still
        // parses.
        if (count >= MAX_TEXT) return TEXT_TOO_MANY;
        // The subtraction cannot wrap because used never passes the limit. With 9990 bytes used, a
        // text of 12 bytes is refused and one of 10 still fits.
        if (bytes > TEXT_MEMORY_LIMIT - used) return TEXT_TOO_LARGE;
        memcpy(buffer + used, text, bytes);
        table[count++] = buffer + used;
        used += bytes;
    }
    return TEXT_PARSED;
}

i16 LanguageTextName(char *out, u32 capacity) {
    if (capacity == 0) return -1;
    const LanguageEntry &language = ChosenLanguage();
    size_t length = strnlen(language.Language, sizeof language.Language);
    if (length >= capacity) {
        out[0] = 0;
        return -1;
    }
    memcpy(out, language.Language, length);
    out[length] = 0;
    return 0;
}

i16 ReadTextFile(u16 module) {
    if (GameConfig.Debug) Printf("ReadTextFile(%d)\n", module);
    if (module >= TEXT_MODULES) {
        Error(ERR_FATAL, EC_TABLES, "OpenTextFile() Has invalid module argument\n");
        return -1;
    }
    FreeModule(module);
    T.buffers[module] = (char *)QMalloc(TEXT_MEMORY_LIMIT, "ReadTextFile() TextBuffers[module]");
    if (!T.buffers[module]) {
        Error(ERR_FATAL, EC_MEMORY, "ReadTextFile() Cannot allocate TextBuffers[module]\n");
        return -1;
    }
    if (module == TEXT_MODULE_GAME) memset(T.reported, 0, sizeof T.reported);

    // The language name may be as long as its field: a name that does not fit is
    // reported cut, never opened cut.
    const LanguageEntry &language = ChosenLanguage();
    int length = (int)strnlen(language.Language, sizeof language.Language);
    char name[SHELL_NAME_BYTES];
    int n = module == TEXT_MODULE_GAME
                ? snprintf(name, sizeof name, "%sinfo\\%.*s0.mss", BasePath, length, language.Language)
                : snprintf(name, sizeof name, "d\\OW\\text\\%.*s1.mss", length, language.Language);
    u16 handle = 0xFFFF;
    if (n >= 0 && (u32)n < sizeof name && FileExists(name)) handle = FileOpen(name, "r");
    if (handle == 0xFFFF) {
        Error(ERR_FATAL, EC_FILES, "OpenText() Can't open text file: %s\n", name);
        FreeModule(module);
        return -1;
    }
    TextParseResult result = ParseTextLines(handle, T.buffers[module], TableOf(module));
    if (result != TEXT_PARSED) {
        FileClose(handle);
        FreeModule(module);
        Error(ERR_FATAL, EC_FILES, result == TEXT_TOO_MANY ? "ReadTextFile() MAX_TEXT exceeded\n"
                                                           : "ReadTextFile() TEXTMEMORYLIMIT exceeded\n");
        return -1;
    }
    return FileClose(handle);
}

void ReadGameText() { ReadTextFile(TEXT_MODULE_GAME); }
void FreeGameText() { FreeModule(TEXT_MODULE_GAME); }
void ReadClassText() { ReadTextFile(TEXT_MODULE_CLASS); }
void FreeClassText() { FreeModule(TEXT_MODULE_CLASS); }

namespace {

enum ArgumentKind : u8 { ARG_NONE, ARG_INTEGER, ARG_TEXT };

ArgumentKind KindOf(char c) {
    // strchr also finds the terminator, so the test of c keeps the end of a text from counting as
    // an integer conversion.
    if (strchr("diuxXc", c) && c) return ARG_INTEGER;
    if (c == 's') return ARG_TEXT;
    return ARG_NONE;
}

u32 SkipDigits(const char *p, u32 *count) {
    u32 k = 0;
    while (p[k] >= '0' && p[k] <= '9') ++k;
    *count = k;
    return k;
}

// True when every conversion of text is one the formatter takes safely and the
// conversions are, in order, the kinds the signature names.
bool TextFitsSignature(const char *text, const char *signature) {
    // next walks the signature while p walks the text, and both have to end together. For the
    // signature ds, "Lap %d of %s" fits, "%s %d" fails on the order, and "%d" alone leaves next at
    // 1, short of the end.
    u32 next = 0;
    for (const char *p = text; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && strchr("-+ #0", *p)) ++p;
        u32 digits;
        p += SkipDigits(p, &digits);
        // Widths and precisions stop at 99. A star or a length letter such as l is no known kind
        // and fails further down, so an accepted conversion takes exactly one int or one string.
        if (digits > 2) return false;
        if (*p == '.') {
            ++p;
            p += SkipDigits(p, &digits);
            if (digits > 2) return false;
        }
        ArgumentKind kind = KindOf(*p);
        if (kind == ARG_NONE) return false;
        if (!signature[next] || KindOf(signature[next]) != kind) return false;
        ++next;
    }
    return signature[next] == 0;
}

void CopyCut(char *out, u32 capacity, const char *text) {
    size_t length = strlen(text);
    if (length >= capacity) length = capacity - 1;
    memcpy(out, text, length);
    out[length] = 0;
}

} // namespace

i32 FormatCheckedTextV(char *out, u32 capacity, const char *text, const char *signature,
                       va_list args) {
    if (capacity == 0) return 0;
    if (!text) text = "";
    if (!signature) signature = "";
    // This has to come before vsnprintf, which takes the argument types from the text: a
    // conversion the caller passed nothing for would read an argument that is not there.
    if (!TextFitsSignature(text, signature)) {
        CopyCut(out, capacity, text);
        return 0;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(out, capacity, text, args);
#pragma GCC diagnostic pop
    return 1;
}

i32 FormatCheckedText(char *out, u32 capacity, const char *text, const char *signature, ...) {
    va_list args;
    va_start(args, signature);
    i32 result = FormatCheckedTextV(out, capacity, text, signature, args);
    va_end(args);
    return result;
}

i32 FormatGameText(char *out, u32 capacity, u32 number, const char *signature, ...) {
    va_list args;
    va_start(args, signature);
    i32 result = FormatCheckedTextV(out, capacity, GameText(number), signature, args);
    va_end(args);
    u32 flag = number < MAX_TEXT ? number : MAX_TEXT;
    // A number without a line yields an empty text, which does not fit a signature that names
    // arguments, so a missing line is reported here as well.
    if (result == 0 && !T.reported[flag]) {
        T.reported[flag] = 1;
        Error(ERR_MINOR, EC_TABLES, "Message text %d does not take %s\n", (int)number,
              signature ? signature : "");
    }
    return result;
}
