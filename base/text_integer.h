// Integers of texts: the leading integer, the way every numeric field is read, and
// digit texts in the bases the wire uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltra {

// The leading numeric part of text: an optional '-' or '+', then
// decimal digits; a fraction or anything after the digits is cut off. 0 when the text
// does not start with a number. Values beyond 64 bits saturate. Never throws.
int64_t IntegerOfText(std::string_view text);

// The same value reduced to a signed 32-bit integer by wrap-around (modulo 2^32).
int32_t Int32OfText(std::string_view text);

// The value of a digit or letter as a digit of any base up to 36 (0-9, then a or A
// = 10 ... z or Z = 35); -1 for any other character.
int DigitValue(char c);

// Base codes of ParseNumber.
enum NumberBase : int { kBase16 = 0, kBase10 = 1, kBase8 = 2, kBase2 = 3 };

// Base 10 reads the leading integer of the text. Bases 16, 8 and 2 weigh the k-th
// character from the right by base^k; characters that are not digits of the base
// count as 0. Letter case does not matter. Wraps modulo 2^64 on overflow.
int64_t ParseNumber(std::string_view digits, int baseCode = kBase10);

// Wraps a 64-bit value to a signed 32-bit integer (modulo 2^32).
constexpr int32_t WrapInt32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace veltra
