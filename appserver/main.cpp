// The local application server program: reads its options, builds the draw source
// and the protocol service, serves both ports until SIGINT or SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "appserver/app_server.h"
#include "appserver/app_service.h"
#include "appserver/clock_control.h"
#include "appserver/command_line.h"
#include "appserver/draw_feed.h"
#include "appserver/draw_history.h"
#include "appserver/draw_simulator.h"
#include "appserver/fault_plan.h"
#include "appserver/fixed_offset_zone.h"
#include "appserver/frozen_clock.h"
#include "appserver/handshake_keys.h"
#include "appserver/import_command.h"
#include "appserver/passed_sockets.h"
#include "appserver/settings_file.h"
#include "appserver/store_draw_source.h"
#include "base/update_signature.h"
#include "platform/clock.h"

namespace {

using namespace veltra;

// Prints the message with the program's prefix to stderr and returns code, so callers can write
// return Fail(...).
int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "appserver: %s\n", message.c_str());
    return code;
}

std::string RandomSecret() {
    std::random_device device;
    std::string secret;
    // Joins the decimal texts of four random_device values into one string.
    for (int i = 0; i < 4; ++i) secret += std::to_string(device());
    return secret;
}

// The handshake secret of a file: its first line, without the line end. Empty (error
// set) when the file cannot be read or that line is empty.
std::string SecretOfFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line)) {
        *error = "cannot read the secret file " + path;
        return {};
    }
    // Drops a trailing carriage return, so a file with CRLF line ends gives the same secret. The
    // empty check comes after it, so a first line holding only "\r" counts as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) *error = path + ": the first line, the secret, is empty";
    return line;
}

// The update offered when no file is given: a small program that names its version.
std::string BuiltInUpdate(const std::string& version) {
    return "#!/bin/sh\necho 'Veltra吉林快3平刷和值大小 " + version + "'\n";
}

// Where a store's newest draw stands: seconds since its draw time, -1 without one.
int64_t NewestAge(const DrawSource& draws, const LocalZone& zone, int64_t now) {
    // Parses the newest draw's local time text and turns it back into Unix seconds in the zone. A
    // draw time in the future gives 0 rather than a negative age, and an unparsable one gives -1.
    const std::optional<CivilTime> drawn = ParseDateTime(draws.Newest(now).drawTime);
    return drawn ? std::max<int64_t>(0, now - zone.ToUnix(*drawn)) : -1;
}

// The settings that shaped this run besides the command line.
struct Settings {
    std::string file;          // the settings file read; empty: none
    bool storeOfFile = false;  // the store served was named by that file
};

int Run(const AppServerOptions& options, const Settings& settings) {
    // Signals go to sigwait below, in every thread; writes to closed sockets fail
    // instead of ending the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread is started, so the threads created later inherit the mask and only
    // the sigwait below receives these signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Clock> clock;
    std::unique_ptr<ClockControl> clockControl;
    // A fixed now gives a frozen clock with a ClockControl built on it. The FrozenClock is then
    // moved into clock, and both unique_ptrs live until Run returns.
    if (options.now) {
        auto frozen = std::make_unique<FrozenClock>(*options.now);
        clockControl = std::make_unique<ClockControl>(*frozen);
        clock = std::move(frozen);
    } else {
        clock = std::make_unique<SystemClock>();
    }
    // The offset comes from the lottery's draw day, not from the machine's own zone setting.
    const FixedOffsetZone zone(kLotteryDay.zone.seconds);
    AppServiceConfig config;
    config.version = options.version;
    config.forecastSeed = options.seed;
    config.publicUrl = options.publicUrl;

    std::unique_ptr<DrawSource> draws;
    std::unique_ptr<DrawFeed> feed;
    DrawOrigin origin;
    std::optional<DrawStore> store;
    if (!options.storePath.empty()) {
        std::string error;
        store = DrawStore::Open(options.storePath, &error);
        if (!store) return Fail(error, 1);
        // Only a store named by the settings file falls back to the simulator when it is empty and
        // no feed is set. A store named on the command line is served even when empty.
        if (settings.storeOfFile && options.feedUrl.empty() && store->Count() == 0) {
            // Nothing real to serve and nothing to fill the store: the simulated day,
            // stated as such to every program that connects.
            std::fprintf(stderr,
                         "appserver: the store %s named in %s holds no draw and no feed is "
                         "set: serving simulated draws\n",
                         options.storePath.c_str(), settings.file.c_str());
            store.reset();
        }
    }
    if (store) {
        const std::optional<DrawTimetable> timetable =
            options.timetable.empty() ? DrawTimetable()
                                      : DrawTimetable::Parse(options.timetable, nullptr);
        std::string error;
        const auto report = [](const std::string& line) {
            std::fprintf(stderr, "appserver: %s\n", line.c_str());
        };
        if (!options.feedUrl.empty()) {
            // The feed writes through a connection of its own, so the served side sees
            // its commits as any other process's.
            std::optional<DrawStore> writer = DrawStore::Open(options.storePath, &error);
            if (!writer) return Fail(error, 1);
            feed = std::make_unique<DrawFeed>(options.feedUrl, std::move(*writer), *timetable,
                                              *clock, report);
        }
        // The served store is moved into the draw source only after the writer was opened from the
        // same path.
        draws = std::make_unique<StoreDrawSource>(std::move(*store), *timetable, zone, *clock,
                                                  report);
        // Only the store case sets both schedule texts from the timetable. The history case sets
        // just the note, demo uses the demo texts for its interval, and the plain simulator sets
        // neither.
        config.scheduleText = timetable->ScheduleText();
        config.scheduleNote = timetable->Description();
        origin.kind = "store";
    } else if (!options.historyPath.empty()) {
        DrawHistory::LoadResult loaded = DrawHistory::Load(options.historyPath);
        if (!loaded.ok) return Fail(loaded.error, 1);
        draws = std::make_unique<DrawHistory>(std::move(loaded.history));
        config.scheduleNote = "开奖数据来自历史记录文件。";
        origin.kind = "history";
        origin.file = std::filesystem::path(options.historyPath).filename().string();
    } else if (options.interval > 0) {
        draws = std::make_unique<DrawSimulator>(zone, options.seed, options.interval,
                                                clock->NowUnixSeconds());
        config.scheduleText = DrawTimetable().DemoScheduleText(options.interval);
        config.scheduleNote = DrawTimetable().DemoDescription(options.interval);
        origin.kind = "demo";
    } else {
        draws = std::make_unique<DrawSimulator>(zone, options.seed);
        origin.kind = "simulator";
    }
    // Captures locals by reference. service is declared later, so it is destroyed before them;
    // each call rebuilds the origin, adding the feed's state and the newest draw's age when
    // serving a store.
    config.origin = [&origin, &feed, &draws, &zone, &clock] {
        DrawOrigin now = origin;
        if (now.kind == "store") {
            if (feed) {
                now.feed = feed->Url();
                now.feedAnswering = feed->Answering();
            }
            now.newestAge = NewestAge(*draws, zone, clock->NowUnixSeconds());
        }
        return now;
    };

    // Without an update file, the built-in script naming the version is offered; otherwise the
    // file's bytes are served as read.
    if (options.updatePath.empty()) {
        config.updateBytes = BuiltInUpdate(options.version);
    } else {
        std::ifstream file(options.updatePath, std::ios::binary);
        if (!file) return Fail("cannot read " + options.updatePath, 1);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        config.updateBytes = bytes.str();
    }

    // The signature covers config.updateBytes, so this step must come after the update bytes are
    // chosen above.
    if (!options.updateKeyPath.empty()) {
        std::ifstream keyFile(options.updateKeyPath, std::ios::binary);
        if (!keyFile) return Fail("cannot read " + options.updateKeyPath, 1);
        std::ostringstream pem;
        pem << keyFile.rdbuf();
        std::string error;
        const std::optional<std::string> signature =
            SignUpdate(config.updateBytes, pem.str(), &error);
        if (!signature) return Fail(options.updateKeyPath + ": " + error, 1);
        config.updateSignature = *signature;
    }

    FaultPlan faults;
    // Each --fault option may add several rules. A bad one exits with status 2, like a usage
    // error.
    for (const std::string& ruleList : options.faults) {
        std::string error;
        if (!faults.Add(ruleList, &error)) return Fail(error, 2);
    }
    std::string secret = options.secret;
    // A secret file takes the place of the secret option. An unreadable file or an empty first
    // line ends the run instead of falling back to a random secret.
    if (!options.secretPath.empty()) {
        std::string error;
        secret = SecretOfFile(options.secretPath, &error);
        if (secret.empty()) return Fail(error, 1);
    }
    // A random secret is used only when no secret was given at all.
    const HandshakeKeys keys(secret.empty() ? RandomSecret() : secret);
    config.clockControl = clockControl.get();
    AppService service(*clock, *draws, keys, faults, config);

    ListenOptions listen;
    listen.address = options.listenAddress;
    listen.mainPort = options.mainPort;
    listen.fallbackPort = options.fallbackPort;
    listen.threads = options.threads;
    // Idle connections each hold a file: the server may open as many as the hard
    // limit allows.
    RaiseOpenFileLimit();
    std::string error;
    // Sockets systemd passed are served as they are; a port without one is bound.
    const PassedSockets passed = TakePassedSockets();
    if (!passed.ok) return Fail(passed.error, 1);
    // A port with a passed socket uses it; the others are bound when the server starts.
    if (!AssignPassedSockets(passed.sockets, listen, &error)) return Fail(error, 1);
    // A positive idleExit ends the server after that many seconds without a connection, measured
    // on the clock's uptime counter.
    if (options.idleExit > 0) {
        listen.idleTimeout = std::chrono::seconds(options.idleExit);
        listen.uptime = [&clock] { return clock->UptimeMilliseconds(); };
        listen.onIdle = [seconds = options.idleExit] {
            std::fprintf(stderr, "appserver: no connection for %d s: ending\n", seconds);
            // The same end as SIGTERM's, through the wait below.
            kill(getpid(), SIGTERM);
        };
    }
    AppServer server(service, listen);
    if (!server.Start(&error)) return Fail(error, 1);
    // The listening line is flushed at once, so a program reading stdout sees it while the server
    // is still running.
    std::printf("listening main=%s fallback=%s\n", server.MainUrl().c_str(),
                server.FallbackUrl().c_str());
    std::fflush(stdout);
    // The feed starts polling only after the ports are open.
    if (feed) feed->Start(std::chrono::seconds(options.feedInterval));

    int signalNumber = 0;
    // Blocks here until SIGINT or SIGTERM arrives; then the feed is stopped first and the server
    // after it.
    sigwait(&stopSignals, &signalNumber);
    if (feed) feed->Stop();
    server.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The import subcommand is handled before option parsing and never reads the settings file.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "import") {
        SystemClock clock;
        return ImportCommand::Run(std::vector<std::string>(args.begin() + 1, args.end()),
                                  std::cin, std::cout, std::cerr, clock);
    }
    // The command line is parsed on its own first, so --help, --version and a bad option take
    // effect without reading the settings file.
    const CommandLine::Result given = CommandLine::Parse(args);
    if (!given.ok) {
        std::fprintf(stderr, "appserver: %s\nTry 'appserver --help'.\n", given.error.c_str());
        return 2;
    }
    if (given.options.help) {
        std::fputs(CommandLine::Help().c_str(), stdout);
        return 0;
    }
    if (given.options.showVersion) {
        std::printf("appserver %s\n", VELTRA_VERSION);
        return 0;
    }
    // The settings file under the command line.
    const std::filesystem::path path = given.options.configPath.empty()
                                           ? ServerSettingsFile::DefaultPath(std::getenv)
                                           : std::filesystem::path(given.options.configPath);
    // HOME is handed to the settings reader; without it, the root of the settings path is used in
    // its place.
    const char* home = std::getenv("HOME");
    const ServerSettingsFile::Result file =
        ServerSettingsFile::Read(path, home ? std::filesystem::path(home) : path.root_path());
    for (const std::string& error : file.errors)
        std::fprintf(stderr, "appserver: %s\n", error.c_str());
    // Every settings error is printed before the exit with status 2.
    if (!file.ok) return 2;
    // A settings file without words runs on the command line alone, with no settings recorded.
    if (file.args.empty()) return Run(given.options, {});
    // The file's words and the command line are merged and parsed again; an error at this point
    // names the settings file.
    const std::vector<std::string> merged = ServerSettingsFile::Merge(file.args, args);
    const CommandLine::Result parsed = CommandLine::Parse(merged);
    if (!parsed.ok) {
        std::fprintf(stderr, "appserver: %s (with the settings of %s)\n", parsed.error.c_str(),
                     path.c_str());
        return 2;
    }
    Settings settings;
    settings.file = path.string();
    // True only when the file names a store, the command line named none and the merged options
    // hold one.
    settings.storeOfFile =
        file.namesStore && given.options.storePath.empty() && !parsed.options.storePath.empty();
    return Run(parsed.options, settings);
}
