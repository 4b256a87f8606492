// Period numbers read, written and counted on.
#include "base/period.h"

#include <algorithm>
#include <cstdio>

namespace veltra {

// Anything but exactly eleven ASCII digits is refused before any field is read, so the digit
// lambda never sees a sign or a letter. For example, "20240229001" reads as year 2024, month 2,
// day 29 and serial 1.
std::optional<Period> Period::Parse(std::string_view text) {
    if (text.size() != 11 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const auto number = [&](size_t at, size_t length) {
        int value = 0;
        for (size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const int year = number(0, 4);
    const int month = number(4, 2);
    const int dayOfMonth = number(6, 2);
    if (!IsValidDate(year, month, dayOfMonth)) return std::nullopt;
    return Period(DaysFromCivil(year, month, dayOfMonth), number(8, 3));
}

Period Period::OfIndex(int64_t index, int drawsPerDay) {
    // C++ division truncates toward zero, so a negative index that is not a multiple has one day
    // taken off to floor it. For example, index -1 with 120 draws gives day -1 and serial -1 + 120
    // + 1 = 120, the last draw of the day before day 0.
    const int64_t dayNumber = index / drawsPerDay - (index % drawsPerDay != 0 && index < 0 ? 1 : 0);
    return Period(dayNumber, static_cast<int>(index - dayNumber * drawsPerDay) + 1);
}

std::string Period::Text() const {
    char serialText[16];
    // Pads the serial to three digits, so 7 becomes "007". Sixteen bytes hold any int.
    std::snprintf(serialText, sizeof serialText, "%03d", serial);
    return CompactDate(Date()) + serialText;
}

}  // namespace veltra
