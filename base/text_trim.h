// Blanks trimmed from both ends of a text, by the ASCII rule whatever the locale.
#pragma once

#include <string_view>

namespace veltra {

// The ASCII blanks: space, tab, CR, LF, vertical tab and form feed (what isspace
// accepts in the "C" locale).
inline constexpr std::string_view kAsciiBlanks = " \t\r\n\v\f";

// The blanks of one line read from a file or a feed: space, tab and the CR a CRLF line
// end leaves. Any other control byte stays, so that a check refuses it and its report
// shows it.
inline constexpr std::string_view kLineBlanks = " \t\r";

// The text without the bytes of blanks at its start and end; empty when it holds only
// those. Bytes from 0x80 are never blanks here, so UTF-8 and GBK texts keep every byte
// of their characters. A view into text.
std::string_view Trim(std::string_view text, std::string_view blanks = kAsciiBlanks);

}  // namespace veltra
