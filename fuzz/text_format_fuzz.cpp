// Fuzz target: a text and a signature (split at the first zero byte) formatted by
// FormatCheckedText into a small buffer, with arguments of the signature's kinds.
// Seeds: info/*.mss
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include "fuzz/fuzz_support.h"
#include "game/shell/message_texts.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

namespace {

// Each signature letter gets an argument of its kind: 's' a text, any other a
// number (letters that are no conversion never match, so their number is unused).
i32 Format(char *out, u32 capacity, const char *text, const std::string &signature) {
    const char *t = "TEXT";
    i32 n = -123456;
    std::string kinds;
    for (char c : signature) kinds += c == 's' ? 's' : 'd';
    const char *sig = signature.c_str();
    if (kinds == "") return FormatCheckedText(out, capacity, text, sig);
    if (kinds == "d") return FormatCheckedText(out, capacity, text, sig, n);
    if (kinds == "s") return FormatCheckedText(out, capacity, text, sig, t);
    if (kinds == "dd") return FormatCheckedText(out, capacity, text, sig, n, n);
    if (kinds == "ds") return FormatCheckedText(out, capacity, text, sig, n, t);
    if (kinds == "sd") return FormatCheckedText(out, capacity, text, sig, t, n);
    if (kinds == "ss") return FormatCheckedText(out, capacity, text, sig, t, t);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string input((const char *)data, size);
    size_t split = input.find('\0');
    std::string text = input.substr(0, split);
    std::string signature = split == std::string::npos ? "" : input.substr(split + 1);
    signature = signature.substr(0, strnlen(signature.c_str(), signature.size()));
    // Two arguments at most: a longer signature is tried as none.
    if (signature.size() > 2) signature.clear();
    char out[24];
    memset(out, 0x55, sizeof out);
    u32 capacity = 16 + (u32)(size % 8);
    i32 result = Format(out, capacity, text.c_str(), signature);
    if (result != 0 && result != 1) abort();
    if (strnlen(out, capacity) >= capacity) abort();
    for (u32 k = capacity; k < sizeof out; ++k)
        if ((u8)out[k] != 0x55) abort();
    if (result == 0 && strncmp(out, text.c_str(), capacity - 1) != 0) abort();
    ResetFuzzEngine();
    return 0;
}
