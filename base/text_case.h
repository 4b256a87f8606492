// Texts compared without regard to the case of ASCII letters, whatever the locale.
#pragma once

#include <string_view>

namespace veltra {

// True when a and b hold the same bytes once the ASCII letters A-Z are read as a-z.
// Bytes from 0x80 are compared as they are: UTF-8 never uses an ASCII byte inside a
// multibyte character, so Chinese names compare byte for byte.
bool EqualsNoCase(std::string_view a, std::string_view b);

// True when text starts with prefix under the same rule.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace veltra
