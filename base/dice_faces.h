// The three faces of one draw and the numbers text that carries them ("a,b,c").
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace veltra {

// Three faces 1..6 in the order drawn.
using DiceFaces = std::array<int, 3>;

// The faces of a numbers text "a,b,c" (each a single digit 1..6); nothing otherwise.
std::optional<DiceFaces> FacesOfNumbers(std::string_view numbers);

}  // namespace veltra
