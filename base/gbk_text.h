// Conversion between the program's UTF-8 text and the GBK bytes of the Windows code
// page, where those bytes are observable (seeds, the settings file) and for texts from
// outside that come in either (draw histories, imports).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltra {

// GBK bytes of a UTF-8 text; nullopt when the text is not valid UTF-8 or holds a
// character GBK cannot represent.
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// UTF-8 text of GBK bytes; nullopt when the bytes are not valid GBK.
std::optional<std::string> GbkToUtf8(std::string_view gbk);

// GBK bytes of a UTF-8 text, with characters GBK cannot hold (or invalid bytes)
// left out. Used where a result is needed whatever the input.
std::string Utf8ToGbkLossy(std::string_view utf8);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// A text from outside that may be either: the bytes as they are when they are UTF-8,
// else converted from GBK; nullopt when they are neither.
std::optional<std::string> Utf8OrGbkToUtf8(std::string_view bytes);
// The same, keeping the bytes without a copy when they are UTF-8 (a large document).
std::optional<std::string> Utf8OrGbkToUtf8(std::string&& bytes);

}  // namespace veltra
