// plan-replay FILE [--periods N] [--plan TYPE] [--uptime U] [--uptime-step S] [--live]
// plan-replay --stats FILE [--last N] [--json]
#include "tools/plan_replay_command.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "app/app_state.h"
#include "app/plan_display.h"
#include "app/product_profile.h"
#include "base/text_integer.h"
#include "draws/recent_draws.h"
#include "plan/plan_book.h"
#include "platform/clock.h"
#include "faces/headless/headless_window_system.h"
#include "stats/span_statistics.h"
#include "stats/stats_json.h"
#include "stats/stats_text.h"
#include "tools/draw_history_file.h"

namespace veltra {
namespace {

constexpr const char* kUsage =
    "usage: plan-replay FILE [--periods N] [--plan TYPE] [--uptime U] [--uptime-step S] [--live]\n"
    "plan types (--plan, default 和值大小):\n"
    "  和值大小  和值单双\n"
    "  百位定N码  十位定N码  个位定N码  (N = 1..6)\n"
    "  独胆定N码  (N = 0..6)\n"
    "  一同号复选  二同号复选  三同号复选\n"
    "  一不同号  二不同号  三不同号  (also with 通选: 二不同号通选)\n";
constexpr const char* kHelp =
    "Rebuilds the plan from a draw history (FILE, or - for standard input; one draw a\n"
    "line, newest first: tag|+|period|+|draw time|+|numbers|+|seed) as the program does\n"
    "at start-up, and prints the plan box text.\n"
    "  --periods N       period setting 1, 2 or 3 (default 3)\n"
    "  --plan TYPE       plan type (default: this product's plan)\n"
    "  --uptime U        the uptime counter's first read\n"
    "  --uptime-step S   added to the uptime counter at each read\n"
    "  --live            take every draw live, oldest first (no hindsight)\n"
    "  --help            show this text\n"
    "  --version         show the version\n";
constexpr const char* kStatsUsage = "usage: plan-replay --stats FILE [--last N] [--json]\n";
constexpr const char* kStatsHelp =
    "With --stats, prints the statistics of the history beside fair dice instead: every\n"
    "sum, big/small, odd/even, form, face and spread with its count and omissions, and\n"
    "the fairness check of the draws. They describe past draws; they predict none.\n"
    "  --last N          only the newest N draws\n"
    "  --json            one JSON object instead of the table\n";
// A non-live replay fills at most this many rows of recent draws, so a longer history uses only
// its newest 50 draws.
constexpr int kHistoryRows = 50;

// An uptime counter whose k-th read (k = 0, 1, ...) is start + k x step, wrapped to
// 32 bits, so that a replay can be reproduced.
class SteppedUptime final : public Clock {
  public:
    // The first read returns startValue unchanged. NowUnixSeconds is fixed at 0, so only the
    // uptime counter moves between reads.
    SteppedUptime(int64_t startValue, int64_t stepValue) : next(startValue), step(stepValue) {}
    int64_t NowUnixSeconds() override { return 0; }
    int32_t UptimeMilliseconds() override {
        const int32_t value = WrapInt32(next);
        // The sum is taken in uint64_t, so a large start or step wraps instead of overflowing a
        // signed value. WrapInt32 then narrows each read to 32 bits.
        next = static_cast<int64_t>(static_cast<uint64_t>(next) + static_cast<uint64_t>(step));
        return value;
    }

  private:
    int64_t next;
    int64_t step;
};

// A whole-text decimal integer, or nothing.
std::optional<int64_t> StrictInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A lone sign has no digits and is refused.
    if (i == text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    }
    // At most 18 digits always fit in int64_t before IntegerOfText converts them. For example,
    // "+5" and "-0012" pass, while "1e3", " 7" and a 19-digit number do not.
    if (text.size() - i > 18) return std::nullopt;
    return IntegerOfText(text);
}

struct Options {
    std::string file;
    int periods = 3;
    std::string planType = ThisProduct().planName;
    std::optional<int64_t> uptime;
    int64_t uptimeStep = 0;
    bool live = false;
    bool help = false;
    bool version = false;
    // This flag lets the end of ParseOptions refuse plan-shaping options that come together with
    // --stats.
    bool planOptions = false;  // any of the options that shape the plan was given
    bool stats = false;
    std::optional<int64_t> last;
    bool json = false;
};

// Fills options; on a wrong command line returns the message to show.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options) {
    bool haveFile = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // value consumes the following argument by advancing i, so the loop does not read it again
        // as a FILE. At the end of args it returns nothing, and name is unused.
        const auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            (void)name;
            return args[++i];
        };
        if (arg == "--live") {
            options.live = true;
            options.planOptions = true;
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--last") {
            const std::optional<std::string> v = value(arg.c_str());
            if (!v) return arg + " needs a value";
            const std::optional<int64_t> number = StrictInteger(*v);
            if (!number || *number < 1)
                return "--last needs a whole number of draws, 1 or more, not " + *v;
            options.last = *number;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--periods" || arg == "--plan" || arg == "--uptime" ||
                   arg == "--uptime-step") {
            options.planOptions = true;
            const std::optional<std::string> v = value(arg.c_str());
            if (!v) return arg + " needs a value";
            // The --plan value is kept as given. An unknown type is found only later, when
            // AddPlanByType fails.
            if (arg == "--plan") {
                options.planType = *v;
                continue;
            }
            // For --periods, a non-number and an out-of-range number get the same message. For
            // example, "--periods 4" gives "--periods must be 1, 2 or 3, not 4".
            const std::optional<int64_t> number = StrictInteger(*v);
            if (arg == "--periods") {
                if (!number || *number < 1 || *number > 3)
                    return "--periods must be 1, 2 or 3, not " + *v;
                options.periods = static_cast<int>(*number);
            } else if (!number) {
                return arg + " needs an integer, not " + *v;
            } else if (arg == "--uptime") {
                options.uptime = *number;
            } else {
                options.uptimeStep = *number;
            }
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return "unknown option " + arg;
        } else if (haveFile) {
            return "more than one FILE: " + arg;
        } else {
            options.file = arg;
            haveFile = true;
        }
    }
    // These checks run after the loop, so the order of the options never matters. --help or
    // --version needs no FILE.
    if (!haveFile && !options.help && !options.version) return "no FILE given";
    if (!options.stats && (options.last || options.json)) return "--last and --json need --stats";
    if (options.stats && options.planOptions)
        return "--stats takes none of --periods, --plan, --uptime, --uptime-step, --live";
    return std::nullopt;
}

// The history of FILE ("-": in). A directory or a stream that fails reads as
// unreadable (readFailed).
ReplayHistory ReadHistory(const std::string& file, std::istream& in) {
    // A missing file makes is_directory report false; the error_code keeps it from throwing, and
    // the file then fails at the ifstream open. A directory is refused before any open is tried.
    if (file == "-") return ReadDrawHistory(in);
    ReplayHistory unreadable;
    unreadable.readFailed = true;
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) return unreadable;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return unreadable;
    return ReadDrawHistory(stream);
}

// The statistics of the history's newest options.last draws (all without it).
int PrintStatistics(const Options& options, const ReplayHistory& history, std::ostream& out,
                    std::ostream& err) {
    const auto held = static_cast<int64_t>(history.draws.size());
    // An empty history gives exit code 1, because there is nothing to describe.
    if (held == 0) {
        err << "plan-replay: " << options.file << " holds no draws\n";
        return 1;
    }
    if (options.last && *options.last > held) {
        err << "plan-replay: --last " << *options.last << ", but " << options.file << " holds only "
            << held << " draws\n";
        return 1;
    }
    // Example: with 120 draws and --last 30, count is 30. The loop then reads history.draws[29]
    // down to [0], so the oldest of the newest 30 comes first.
    const size_t count = static_cast<size_t>(options.last.value_or(held));
    // The file is newest first; the statistics read oldest first. The reader has
    // checked every numbers text, so each one gives its faces.
    std::vector<DiceDraw> draws;
    draws.reserve(count);
    for (size_t i = count; i-- > 0;) {
        const DrawRecord& record = history.draws[i];
        draws.push_back({record.period, {}, FacesOfNumbers(record.numbers).value_or(DiceFaces{})});
    }
    const SpanStatistics stats = ComputeSpanStatistics(draws);
    if (options.json) {
        out << SpanStatisticsJson(stats) << "\n";
    } else {
        out << SpanStatisticsText(stats);
    }
    out.flush();
    return 0;
}

}  // namespace

int RunPlanReplay(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    Options options;
    // A wrong command line exits with 2. The statistics usage is added whenever a statistics
    // option appears, even if the problem lies elsewhere.
    if (const std::optional<std::string> problem = ParseOptions(args, options)) {
        err << "plan-replay: " << *problem << "\n" << kUsage;
        const bool statsWanted = std::any_of(args.begin(), args.end(), [](const std::string& a) {
            return a == "--stats" || a == "--last" || a == "--json";
        });
        if (statsWanted) err << kStatsUsage;
        return 2;
    }
    // --help comes before --version and before any reading, so giving both prints only the help.
    if (options.help) {
        out << kUsage << kHelp << "\n" << kStatsUsage << kStatsHelp;
        return 0;
    }
    if (options.version) {
        out << "plan-replay " << ThisProduct().version << "\n";
        return 0;
    }
    const ReplayHistory history = ReadHistory(options.file, in);
    // A failed read also leaves ok false, so readFailed is checked first to tell "cannot read"
    // apart from a bad line.
    if (history.readFailed) {
        err << "plan-replay: cannot read " << options.file << "\n";
        return 1;
    }
    if (!history.ok) {
        err << "plan-replay: " << options.file << ": " << history.error << "\n";
        return 1;
    }
    // The statistics path returns before any clock, window or plan object is made.
    if (options.stats) return PrintStatistics(options, history, out, err);

    std::unique_ptr<Clock> uptime;
    // The stepped clock is used only with --uptime. Without it the system clock is used, and
    // --uptime-step on its own has no effect.
    if (options.uptime) {
        uptime = std::make_unique<SteppedUptime>(*options.uptime, options.uptimeStep);
    } else {
        uptime = std::make_unique<SystemClock>();
    }
    HeadlessWindowSystem windows;
    // book and display are both handed *uptime. uptime is declared before them, so it is destroyed
    // after them.
    PlanBook book(*uptime);
    RecentDraws recentDraws;
    AppState state;
    state.periodCount = options.periods;
    const ProductProfile profile = ThisProduct();
    PlanDisplay display(windows, book, recentDraws, state, profile, *uptime);

    // The plan is set up as at the program's draw start-up.
    if (!book.AddPlanByType(options.planType, options.planType, options.periods)) {
        err << "plan-replay: unknown plan type " << options.planType << "\n";
        return 1;
    }
    // These settings are fixed for every replay; no option changes them.
    book.SetHistoryLimit(0);
    book.SetHitPercent(80);
    book.SetResetOnMisses(0);
    display.Bind("main", "编辑框_计划", options.planType);

    // The history is newest first, so reverse iteration hands the live display each draw oldest
    // first.
    if (options.live) {
        // The box is written once, after the last draw.
        for (auto it = history.draws.rbegin(); it != history.draws.rend(); ++it)
            display.TakeLiveDraw(*it);
    } else {
        recentDraws.Resize(kHistoryRows);
        const int rows = std::min<int>(kHistoryRows, static_cast<int>(history.draws.size()));
        // Rows start at index 1 with the newest draw, so history.draws[0] goes to recentDraws[1].
        // Rows past a short history stay as Resize left them.
        for (int i = 0; i < rows; ++i) recentDraws[i + 1] = history.draws[static_cast<size_t>(i)];
        display.Rebuild(options.periods);
    }
    // Refresh writes the plan box, and its text is then read back from the headless window system.
    display.Refresh();
    out << windows.Text("main", "编辑框_计划");
    out.flush();
    return 0;
}

}  // namespace veltra
