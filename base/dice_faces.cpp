// Reading the faces of a numbers text.
#include "base/dice_faces.h"

namespace veltra {

std::optional<DiceFaces> FacesOfNumbers(std::string_view numbers) {
    // Only the five-byte shape "d,d,d" passes; the digits sit at offsets 0, 2 and 4.
    if (numbers.size() != 5 || numbers[1] != ',' || numbers[3] != ',') return std::nullopt;
    DiceFaces faces{};
    for (int i = 0; i < 3; ++i) {
        const char digit = numbers[static_cast<size_t>(i) * 2];
        if (digit < '1' || digit > '6') return std::nullopt;
        // So "3,1,6" gives {3, 1, 6}.
        faces[i] = digit - '0';
    }
    return faces;
}

}  // namespace veltra
