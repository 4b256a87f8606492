// Leading-integer parsing without exceptions or locale dependence.
#include "base/text_integer.h"

#include <limits>

namespace veltra {

int64_t IntegerOfText(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so that INT64_MIN is reachable.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    bool saturated = false;
    // For example, "-9223372036854775808" accumulates to exactly INT64_MIN, which a positive
    // accumulator could not hold.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // The test is value * 10 - digit < kMin rearranged so that nothing overflows. Truncating
        // the negative quotient toward zero rounds it up, which is the exact bound.
        if (value < (kMin + digit) / 10) {
            saturated = true;
            value = kMin;
            // Once saturated, the value stays at kMin while the remaining digits are still
            // consumed.
            continue;
        }
        value = value * 10 - digit;
    }
    if (negative) return value;
    // kMin has no positive negation. So "9223372036854775808", like any larger number, gives
    // INT64_MAX.
    if (saturated || value == kMin) return std::numeric_limits<int64_t>::max();
    return -value;
}

int32_t Int32OfText(std::string_view text) {
    return WrapInt32(IntegerOfText(text));
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

int64_t ParseNumber(std::string_view digits, int baseCode) {
    int base = 10;
    switch (baseCode) {
        case kBase16:
            base = 16;
            break;
        case kBase8:
            base = 8;
            break;
        case kBase2:
            base = 2;
            break;
        default:
            // kBase10 and any unknown code read a signed decimal leading integer.
            return IntegerOfText(digits);
    }
    uint64_t value = 0;
    uint64_t weight = 1;
    // The weight grows for every character, skipped ones too. For example, "1z1" in base 16 is
    // 1×256 + 0 + 1 = 257.
    for (size_t k = digits.size(); k-- > 0;) {
        const int digit = DigitValue(digits[k]);
        if (digit >= 0 && digit < base) value += static_cast<uint64_t>(digit) * weight;
        // Unsigned arithmetic wraps modulo 2^64. In base 2, the weight reaches 0 after 64
        // characters, and characters further left add nothing.
        weight *= static_cast<uint64_t>(base);
    }
    return static_cast<int64_t>(value);
}

}  // namespace veltra
