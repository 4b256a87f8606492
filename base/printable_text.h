// Texts from outside (a server's periods, messages, versions, addresses) made safe
// to print on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace veltra {

// The text without its control characters: C0 controls but line feed, DEL and the C1
// controls U+0080..U+009F are dropped, so no text can move the cursor, retitle the
// window or make the terminal answer back; a tab becomes a blank. Everything else,
// line feeds included, is kept byte for byte.
std::string PrintableText(std::string_view text);

// The same for a text printed as one line of a log or message: a line feed becomes a
// blank too, so outside text cannot start a line that looks like one of ours.
std::string PrintableLine(std::string_view text);

}  // namespace veltra
