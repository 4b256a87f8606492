// Comparing texts with the ASCII letters folded.
#include "base/text_case.h"

namespace veltra {
namespace {

char FoldAscii(char c) {
    // Only 'A'..'Z' are changed; bytes from 0x80 fall outside the range whether char is signed or
    // not.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Folding keeps the length, so texts of different sizes can never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // Only the first prefix.size() bytes of text are compared; an empty prefix matches any text.
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace veltra
