// Dropping control characters from texts bound for a terminal.
#include "base/printable_text.h"

#include <algorithm>

namespace veltra {

std::string PrintableText(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    // Each byte is kept, blanked or dropped and nothing is added, so the result is never longer
    // than the input.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            kept += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // The two bytes of a C1 control are skipped together. A lone 0xC2 at the very end
            // fails the length test and is kept by the next branch.
            ++i;  // U+0080..U+009F, the C1 controls
        } else if (c >= 0x20 && c != 0x7F) {
            kept += text[i];
        } else if (c == '\n') {
            kept += '\n';
        }
    }
    return kept;
}

std::string PrintableLine(std::string_view text) {
    std::string line = PrintableText(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

}  // namespace veltra
