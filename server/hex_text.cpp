// Hexadecimal conversions.
#include "server/hex_text.h"

#include "base/text_integer.h"

namespace veltra {
std::string BytesToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Widening through unsigned char keeps bytes above 0x7F from indexing the digit table with
        // a negative value; 0xC3 gives 'C' then '3'.
        const auto b = static_cast<unsigned char>(c);
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

std::string HexToBytes(std::string_view hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2 + 1);
    for (size_t i = 0; i < hex.size(); i += 2) {
        // At an odd end substr yields one character, so "ABC" gives 0xAB then 0x0C; the mask keeps
        // only the low byte of the parsed number.
        bytes.push_back(static_cast<char>(ParseNumber(hex.substr(i, 2), kBase16) & 0xFF));
    }
    return bytes;
}

std::optional<std::string> HexToBytesStrict(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = DigitValue(hex[i]);
        const int low = DigitValue(hex[i + 1]);
        // Any digit value outside 0..15 rejects the whole text, with no partial result.
        if (high < 0 || high > 15 || low < 0 || low > 15) return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

}  // namespace veltra
