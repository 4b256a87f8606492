// Written by hand: the object's shape is fixed, and std::to_chars gives the shortest
// text that reads back as the same double, in any locale.
#include "stats/stats_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace veltra {
namespace {

// JSON has no literal for NaN or infinity, so such a value becomes null and the text still parses.
void AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";  // never expected: every figure here is finite
        return;
    }
    // 32 bytes hold the longest shortest-form double, about 24 characters, so the result's error
    // is not checked. result.ptr marks the end of the written text, which carries no terminating
    // zero.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendNumber(std::string& out, int value) {
    // 16 bytes hold any 32-bit int, the longest being "-2147483648" at 11 characters.
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Writes ,"name":value for one member; first = true drops the leading comma for an object's
// opening member. Values convertible to string_view are quoted and escaped. Everything else goes
// to the AppendNumber overload matching its type, chosen at compile time.
template <typename T>
void Member(std::string& out, std::string_view name, T value, bool first = false) {
    if (!first) out += ',';
    AppendString(out, name);
    out += ':';
    if constexpr (std::is_convertible_v<T, std::string_view>) {
        AppendString(out, value);
    } else {
        AppendNumber(out, value);
    }
}

}  // namespace

std::string SpanStatisticsJson(const SpanStatistics& stats) {
    std::string out = "{";
    Member(out, "draws", stats.draws, true);
    Member(out, "first", std::string_view(stats.first));
    Member(out, "last", std::string_view(stats.last));
    out += ",\"items\":[";
    for (const ItemStats& s : stats.items) {
        // No comma goes before the entry whose item is 0. ComputeItemStats sets table[i].item to
        // i, so that entry is always the first one in the array.
        if (s.item != 0) out += ',';
        out += '{';
        Member(out, "name", DiceItemName(s.item), true);
        Member(out, "p", s.p);
        Member(out, "count", s.count);
        Member(out, "current", s.current);
        Member(out, "max", s.max);
        Member(out, "mean", s.mean);
        Member(out, "maxRun", s.maxRun);
        Member(out, "expectedCount", s.expectedCount);
        Member(out, "expectedGap", s.expectedGap);
        Member(out, "chanceCurrent", s.chanceCurrent);
        Member(out, "chanceMax", s.chanceMax);
        out += '}';
    }
    out += "],\"fairness\":[";
    bool firstTest = true;
    for (const FairnessTest& test : stats.fairness.tests) {
        if (!firstTest) out += ',';
        firstTest = false;
        out += '{';
        Member(out, "test", FairnessTestKey(test.kind), true);
        // A test that does not apply is written with its key alone. The runs test writes runs and
        // z, and the chi-square tests write chi2 and df. Neither deviates nor the verdict is
        // written.
        if (test.applies) {
            if (test.kind == FairnessTestKind::kRuns) {
                Member(out, "runs", test.runs);
                Member(out, "z", test.z);
            } else {
                Member(out, "chi2", test.chi2);
                Member(out, "df", test.df);
            }
            Member(out, "p", test.p);
        }
        out += '}';
    }
    out += "]}";
    return out;
}

}  // namespace veltra
