// The class of a draw's source.
#include "record/draw_class.h"

namespace veltra {

// Exact, case-sensitive matches on the stated kind. Any other kind text gives kUnknown.
DrawClass DrawClassOfSource(const DrawSourceInfo& source) {
    if (source.kind == "simulator" || source.kind == "demo") return DrawClass::kSimulated;
    if (source.kind == "history") return DrawClass::kReplay;
    if (source.kind == "store") return DrawClass::kReal;
    return DrawClass::kUnknown;
}

// These are the texts stored in record.db. Changing one would make existing rows read back as
// unknown through DrawClassOfText.
const char* DrawClassText(DrawClass drawClass) {
    switch (drawClass) {
        case DrawClass::kSimulated:
            return "simulated";
        case DrawClass::kReplay:
            return "replay";
        case DrawClass::kReal:
            return "real";
        case DrawClass::kUnknown:
            break;
    }
    return "unknown";
}

DrawClass DrawClassOfText(std::string_view text) {
    // kUnknown is left out of the list. Both "unknown" and every unmatched text give kUnknown, so
    // text and class convert back and forth for all four classes.
    for (const DrawClass c : {DrawClass::kSimulated, DrawClass::kReplay, DrawClass::kReal}) {
        if (text == DrawClassText(c)) return c;
    }
    return DrawClass::kUnknown;
}

// Also written to the CSV's 来源 column.
std::string DrawClassWords(DrawClass drawClass) {
    switch (drawClass) {
        case DrawClass::kSimulated:
            return "模拟开奖";
        case DrawClass::kReplay:
            return "历史回放";
        case DrawClass::kReal:
            return "真实开奖";
        case DrawClass::kUnknown:
            break;
    }
    return "来源不明的开奖";
}

}  // namespace veltra
