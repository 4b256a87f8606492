// Hexadecimal text of bytes and numbers of digit texts, as they travel in requests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_integer.h"  // ParseNumber, which reads the numbers of these texts

namespace veltra {

// Each byte as two upper-case hexadecimal digits, no separators.
std::string BytesToHex(std::string_view bytes);

// Reads the text two characters at a time, either letter case; a last single
// character gives a byte of its own. Characters that are not hexadecimal digits
// count as 0. Lenient by design: the peer sends only hexadecimal digits.
std::string HexToBytes(std::string_view hex);

// Strict form for input from outside: nullopt unless the text is an even number of
// hexadecimal digits.
std::optional<std::string> HexToBytesStrict(std::string_view hex);

}  // namespace veltra
