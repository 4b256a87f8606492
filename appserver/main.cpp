// The local application server program: reads its options, builds the draw source
// and the protocol service, serves both ports until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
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
#include "appserver/store_draw_source.h"
#include "base/update_signature.h"
#include "platform/clock.h"

namespace {

using namespace veltra;

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "appserver: %s\n", message.c_str());
    return code;
}

std::string RandomSecret() {
    std::random_device device;
    std::string secret;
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
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) *error = path + ": the first line, the secret, is empty";
    return line;
}

// The update offered when no file is given: a small program that names its version.
std::string BuiltInUpdate(const std::string& version) {
    return "#!/bin/sh\necho 'Veltra吉林快3平刷和值大小 " + version + "'\n";
}

int Run(const AppServerOptions& options) {
    // Signals go to sigwait below, in every thread; writes to closed sockets fail
    // instead of ending the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Clock> clock;
    std::unique_ptr<ClockControl> clockControl;
    if (options.now) {
        auto frozen = std::make_unique<FrozenClock>(*options.now);
        clockControl = std::make_unique<ClockControl>(*frozen);
        clock = std::move(frozen);
    } else {
        clock = std::make_unique<SystemClock>();
    }
    const FixedOffsetZone zone(kLotteryUtcOffset);
    AppServiceConfig config;
    config.version = options.version;
    config.forecastSeed = options.seed;
    config.publicUrl = options.publicUrl;

    std::unique_ptr<DrawSource> draws;
    std::unique_ptr<DrawFeed> feed;
    if (!options.storePath.empty()) {
        const std::optional<DrawTimetable> timetable =
            DrawTimetable::Parse(options.timetable, nullptr);
        std::string error;
        std::optional<DrawStore> store = DrawStore::Open(options.storePath, &error);
        if (!store) return Fail(error, 1);
        if (!options.feedUrl.empty()) {
            // The feed writes through a connection of its own, so the served side sees
            // its commits as any other process's.
            std::optional<DrawStore> writer = DrawStore::Open(options.storePath, &error);
            if (!writer) return Fail(error, 1);
            feed = std::make_unique<DrawFeed>(
                options.feedUrl, std::move(*writer), *timetable, *clock,
                [](const std::string& line) { std::fprintf(stderr, "appserver: %s\n", line.c_str()); });
        }
        draws = std::make_unique<StoreDrawSource>(std::move(*store), *timetable, zone, *clock);
        config.scheduleText = timetable->ScheduleText();
        config.scheduleNote = timetable->Description();
    } else if (!options.historyPath.empty()) {
        DrawHistory::LoadResult loaded = DrawHistory::Load(options.historyPath);
        if (!loaded.ok) return Fail(loaded.error, 1);
        draws = std::make_unique<DrawHistory>(std::move(loaded.history));
        config.scheduleNote = "开奖数据来自历史记录文件。";
    } else if (options.interval > 0) {
        draws = std::make_unique<DrawSimulator>(zone, options.seed, options.interval,
                                                clock->NowUnixSeconds());
        config.scheduleText =
            std::string(DrawSimulator::kTag) + "| |82| || || |" + std::to_string(options.interval);
        config.scheduleNote = "演示模式：每 " + ChineseDuration(options.interval) +
                              "开奖一次，每天 82 期。";
    } else {
        draws = std::make_unique<DrawSimulator>(zone, options.seed);
    }

    if (options.updatePath.empty()) {
        config.updateBytes = BuiltInUpdate(options.version);
    } else {
        std::ifstream file(options.updatePath, std::ios::binary);
        if (!file) return Fail("cannot read " + options.updatePath, 1);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        config.updateBytes = bytes.str();
    }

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
    for (const std::string& ruleList : options.faults) {
        std::string error;
        if (!faults.Add(ruleList, &error)) return Fail(error, 2);
    }
    std::string secret = options.secret;
    if (!options.secretPath.empty()) {
        std::string error;
        secret = SecretOfFile(options.secretPath, &error);
        if (secret.empty()) return Fail(error, 1);
    }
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
    AppServer server(service, listen);
    std::string error;
    if (!server.Start(&error)) return Fail(error, 1);
    std::printf("listening main=%s fallback=%s\n", server.MainUrl().c_str(),
                server.FallbackUrl().c_str());
    std::fflush(stdout);
    if (feed) feed->Start(std::chrono::seconds(options.feedInterval));

    int signalNumber = 0;
    sigwait(&stopSignals, &signalNumber);
    if (feed) feed->Stop();
    server.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "import") {
        SystemClock clock;
        return ImportCommand::Run(std::vector<std::string>(args.begin() + 1, args.end()),
                                  std::cin, std::cout, std::cerr, clock);
    }
    const CommandLine::Result parsed = CommandLine::Parse(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "appserver: %s\nTry 'appserver --help'.\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(CommandLine::Help().c_str(), stdout);
        return 0;
    }
    if (parsed.options.showVersion) {
        std::printf("appserver %s\n", VELTRA_VERSION);
        return 0;
    }
    return Run(parsed.options);
}
