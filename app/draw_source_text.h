// The words and colour the window shows for where the draws come from, so that
// simulated numbers never pass for real ones.
#pragma once

#include <cstdint>
#include <string>

#include "server/app_info.h"

namespace veltra {

struct DrawSourceText {
    bool shown = false;  // false: the server did not say, and nothing is shown
    std::string text;
    unsigned background = 0;  // 0xRRGGBB of the label's strip
};

inline constexpr unsigned kSimulatedColour = 0xC62828;  // red, white words
inline constexpr unsigned kNotLiveColour = 0xB45309;    // amber, white words
inline constexpr unsigned kRealColour = 0xE8F0E4;       // pale, dark words
inline constexpr const char* kSimulatedText = "模拟开奖：不是真实开奖结果";

// Simulated draws (the simulator, the demo day): kSimulatedText on red. A history
// file: a replay, not live, on amber; so is a source the program does not know.
// Real draws from a store: plainly, naming the feed it follows and, when that feed
// has stopped answering, how old the newest draw is.
DrawSourceText DescribeDrawSource(const DrawSourceInfo& source);

// "不到 1 分钟", "N 分钟", "N 小时", "N 天": how long ago, in whole units.
std::string AgeWords(int64_t seconds);

}  // namespace veltra
