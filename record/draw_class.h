// The class of a draw's source as the record keeps it beside every draw and live
// forecast, so that simulated or replayed draws never enter the player's real record:
// only forecasts of real draws count in the honest record.
#pragma once

#include <string>
#include <string_view>

#include "server/app_info.h"

namespace veltra {

enum class DrawClass { kUnknown, kSimulated, kReplay, kReal };

// What the server stated reduced to a class: the simulator and the demo day are
// simulated, a draw-history file is a replay, a store holds real draws; a server that
// says nothing, or names a source this program does not know, is unknown.
DrawClass DrawClassOfSource(const DrawSourceInfo& source);

// The text stored in record.db: "unknown", "simulated", "replay", "real".
const char* DrawClassText(DrawClass drawClass);
// The class of a stored text; anything else is unknown.
DrawClass DrawClassOfText(std::string_view text);

// The words shown for the class: "真实开奖", "模拟开奖", "历史回放", "来源不明的开奖".
std::string DrawClassWords(DrawClass drawClass);

}  // namespace veltra
