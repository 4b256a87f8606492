// Option parsing by hand: a handful of "--name value" pairs.
#include "appserver/command_line.h"

#include <algorithm>
#include <charconv>

#include "appserver/draw_timetable.h"
#include "appserver/fault_plan.h"

namespace veltra {
namespace {

// A decimal integer with an optional leading '-' that fills the whole text and lies in min..max;
// "", " 5", "7s" and out-of-range values give nullopt.
std::optional<int64_t> WholeNumber(const std::string& text, int64_t min, int64_t max) {
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (text.empty() || ec != std::errc() || stop != end || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args) {
    Result result;
    AppServerOptions& options = result.options;
    // Records the message and returns the result as it stands; ok is set only once every argument
    // and every combination check below has passed.
    const auto fail = [&](const std::string& why) {
        result.error = why;
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // The flags without a value just set a bit and parsing goes on, so a bad later argument is
        // still reported.
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--version") {
            options.showVersion = true;
            continue;
        }
        // Every option that takes a value. A name in neither list is refused before any value is
        // read.
        static const char* const kValued[] = {
            "--listen", "--main-port", "--fallback-port", "--seed", "--interval", "--history",
            "--offer-version", "--fault", "--now", "--secret", "--secret-file", "--update-file",
            "--update-key", "--threads", "--store", "--feed", "--feed-interval", "--timetable",
            "--public-url"};
        // How the server is run as a service: its settings file and its idle end.
        static const char* const kServiceValued[] = {"--idle-exit", "--config"};
        if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued) &&
            std::find(std::begin(kServiceValued), std::end(kServiceValued), name) ==
                std::end(kServiceValued)) {
            // A word starting with '-' is reported as an option, any other, such as "foo", as a
            // stray argument.
            return fail(name.rfind("-", 0) == 0 ? "unknown option " + name
                                                : "unexpected argument " + name);
        }
        // An option given as the last argument has no value.
        if (i + 1 >= args.size()) return fail(name + " needs a value");
        // The next argument is taken as the value whatever it looks like, so "--secret --listen"
        // makes "--listen" the secret.
        const std::string& value = args[++i];
        const auto number = [&](int64_t min, int64_t max) { return WholeNumber(value, min, max); };
        // Built once for every branch; the value is quoted so that an empty or blank value shows.
        const std::string bad = "bad value for " + name + ": \"" + value + "\"";
        if (name == "--listen") {
            if (value.empty()) return fail(bad);
            options.listenAddress = value;
        } else if (name == "--main-port" || name == "--fallback-port") {
            // Zero is accepted for both ports; the help text says that for the main port it picks
            // a free port.
            const auto port = number(0, 65535);
            if (!port) return fail(bad);
            (name == "--main-port" ? options.mainPort : options.fallbackPort) =
                static_cast<int>(*port);
        } else if (name == "--seed") {
            // Any int64_t is a valid seed, negative ones included.
            const auto seed = number(INT64_MIN, INT64_MAX);
            if (!seed) return fail(bad);
            options.seed = *seed;
        } else if (name == "--interval") {
            // One draw a second at most and one a day at least.
            const auto interval = number(1, 86400);
            if (!interval) return fail(bad + " (1..86400 seconds)");
            options.interval = static_cast<int>(*interval);
        } else if (name == "--history") {
            if (value.empty()) return fail(bad);
            options.historyPath = value;
        } else if (name == "--offer-version") {
            // A version with a blank, tab or line break in it, such as "1.42 beta", is refused.
            const bool blank = std::any_of(value.begin(), value.end(), [](char c) {
                return c == ' ' || c == '\t' || c == '\r' || c == '\n';
            });
            if (value.empty() || blank) return fail(bad + " (no white space)");
            options.version = value;
        } else if (name == "--fault") {
            // The fault text is tried on a throwaway plan only to report a bad one now; the text
            // itself is what is kept.
            FaultPlan check;
            std::string why;
            if (!check.Add(value, &why)) return fail(why);
            options.faults.push_back(value);
        } else if (name == "--now") {
            // The same upper bound as the clock control's: 9999-12-31 23:59:59 UTC.
            const auto now = number(0, 253402300799);
            if (!now) return fail(bad + " (Unix seconds)");
            options.now = *now;
        } else if (name == "--secret") {
            if (value.empty()) return fail(bad);
            options.secret = value;
        } else if (name == "--secret-file") {
            if (value.empty()) return fail(bad);
            options.secretPath = value;
        } else if (name == "--public-url") {
            const bool web = value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0;
            if (!web || value.find_first_of(" \t\r\n\"\\") != std::string::npos ||
                value.back() == '/') {
                return fail(bad + " (http://HOST:PORT, no path)");
            }
            options.publicUrl = value;
        } else if (name == "--store") {
            if (value.empty()) return fail(bad);
            options.storePath = value;
        } else if (name == "--feed") {
            // Only the scheme is checked here; the rest of the address is taken as given.
            if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) {
                return fail(bad + " (an http:// or https:// address)");
            }
            options.feedUrl = value;
        } else if (name == "--feed-interval") {
            const auto interval = number(1, 86400);
            if (!interval) return fail(bad + " (1..86400 seconds)");
            options.feedInterval = static_cast<int>(*interval);
        } else if (name == "--timetable") {
            std::string why;
            // The timetable text is validated by parsing it now and kept as text.
            if (!DrawTimetable::Parse(value, &why)) return fail(why);
            options.timetable = value;
        } else if (name == "--update-file") {
            if (value.empty()) return fail(bad);
            options.updatePath = value;
        } else if (name == "--update-key") {
            if (value.empty()) return fail(bad);
            options.updateKeyPath = value;
        } else if (name == "--idle-exit") {
            const auto seconds = number(1, 86400);
            if (!seconds) return fail(bad + " (1..86400 seconds)");
            options.idleExit = static_cast<int>(*seconds);
        } else if (name == "--config") {
            if (value.empty()) return fail(bad);
            options.configPath = value;
        } else if (name == "--threads") {
            const auto threads = number(1, 256);
            if (!threads) return fail(bad + " (1..256)");
            options.threads = static_cast<int>(*threads);
        } else {
            // A listed name with no branch of its own lands here.
            return fail("unknown option " + name);
        }
    }
    // The combination checks run after all arguments, so the order of options does not matter. Two
    // zero ports are allowed, since zero means a free port.
    if (options.mainPort != 0 && options.mainPort == options.fallbackPort) {
        return fail("the main and the fallback port must differ");
    }
    // Every accepted --interval is at least 1, so a positive interval means the option was given.
    if (!options.historyPath.empty() && options.interval > 0) {
        return fail("--history and --interval exclude each other");
    }
    if (!options.historyPath.empty() && !options.storePath.empty()) {
        return fail("--history and --store exclude each other (which draws to serve?)");
    }
    if (!options.storePath.empty() && options.interval > 0) {
        return fail("--store and --interval exclude each other (--timetable sets the store's day)");
    }
    // --feed and --timetable only shape a store's draws, so either one without --store is an
    // error.
    const bool storeOnly = !options.feedUrl.empty() ||
                           std::find(args.begin(), args.end(), "--timetable") != args.end();
    if (storeOnly && options.storePath.empty()) {
        return fail("--feed and --timetable need --store FILE");
    }
    // Only one source of the handshake secret may be named.
    if (!options.secret.empty() && !options.secretPath.empty()) {
        return fail("--secret and --secret-file exclude each other");
    }
    result.ok = true;
    return result;
}

// The default timetable and the fault options' help are built at each call, so the text follows
// their current defaults; the adjacent literals join first, and adding std::string turns the whole
// into a std::string.
std::string CommandLine::Help() {
    return "Usage: appserver [OPTION]...\n"
           "The local application server of Veltra吉林快3: initialisation, draw data,\n"
           "newest period, advert page and update download over the program's protocol.\n"
           "\n"
           "  --listen ADDR         address to listen on (default 127.0.0.1)\n"
           "  --main-port N         main port, initialisation at /appinit.php (default 19300;\n"
           "                        0 picks a free port)\n"
           "  --fallback-port N     fallback port, initialisation at / (default 19200)\n"
           "  --seed N              seed of the simulated draws (default 1)\n"
           "  --interval S          fast demo day: a draw every S seconds, same numbering\n"
           "  --history FILE        serve the draws of a history file (rows\n"
           "                        tag|+|period|+|draw time|+|numbers|+|seed, newest first)\n"
           "  --store FILE          serve the real draws of a draw store (SQLite, created\n"
           "                        when missing; fill it with 'appserver import' or --feed,\n"
           "                        correct a stored draw with 'appserver import --replace')\n"
           "  --feed URL            poll URL for new draws (JSON {\"data\":[{\"expect\",\n"
           "                        \"opencode\",\"opentime\"}]}) and store them\n"
           "  --feed-interval S     seconds between polls of the feed (default 20)\n"
           "  --timetable F,I,N     the store's day: first draw F (hh:mm), one every I\n"
           "                        seconds, N a day (default " +
           DrawTimetable().Text() +
           ")\n"
           "  --offer-version TEXT  newest program version offered (default 1.41)\n"
           "  --update-file FILE    bytes served as the update download\n"
           "  --update-key PEMFILE  Ed25519 private key (PEM) that signs the update; its\n"
           "                        signature is served beside it, at /update.bin.sig\n"
           "  --secret TEXT         secret of the handshake keys; give instances behind one\n"
           "                        load balancer the same (default: random)\n"
           "  --public-url URL      the address (http://HOST:PORT) the initialisation\n"
           "                        hands out, instead of the one a request came in at:\n"
           "                        the load balancer's, when the server is behind one\n"
           "  --secret-file FILE    read that secret from FILE (its first line), unseen\n"
           "                        by other users, unlike a command line\n"
           "  --now T               freeze the server's clock at Unix time T (for tests);\n"
           "                        GET /clock reads it; a POST to /clock with\n"
           "                        Content-Type: application/json and the body\n"
           "                        {\"now\":T} or {\"advance\":S} moves it (other forms\n"
           "                        are refused, so no web page can move it)\n"
           "  --threads N           threads serving both ports (default: one per core)\n"
           "  --idle-exit S         end after S seconds with no connection open (the\n"
           "                        socket unit starts the server again when needed)\n"
           "  --config FILE         read the settings from FILE instead of\n"
           "                        $XDG_CONFIG_HOME/veltra-jlk3/appserver.conf\n" +
           FaultPlan::Help() +
           "  --help                show this text\n"
           "  --version             show the server's own version\n"
           "\n"
           "Both ports serve the initialisation (main: /appinit.php, fallback: /), the\n"
           "data functions at /draw.php, the newest period at /newphase.php, the advert\n"
           "page at /advert.html and the update at /update.bin (one byte range at most).\n"
           "GET /stats answers a JSON object of how many requests of each kind came in\n"
           "since start: handshake, init, newestdraw, select_draw, select_draw_date,\n"
           "getInit, getforecast, newphase, advert, update, and refused (calls turned\n"
           "away: no DATA, undecryptable, malformed, too large, unknown).\n"
           "\n"
           "Every connection is bounded: a request must arrive whole within 5 s, its\n"
           "header block within 16 KiB and 100 fields, its body within 64 KiB; a call\n"
           "within 16 members and 64 parameters of 1 KiB. An idle kept-alive connection\n"
           "is closed after 75 s.\n"
           "Settings file (optional; the command line wins over it): lines KEY = VALUE,\n"
           "'#' starts a comment. Keys: store (relative: below the file's folder, ~/:\n"
           "below home), feed, feed-interval, timetable; each as its option above.\n"
           "A bad line is named and the server does not start. A store named there that\n"
           "holds no draw, without a feed, is not served: the simulated day is.\n"
           "When the --history or --interval option is given, the file is not used.\n"
           "\n"
           "Listening sockets passed by systemd (socket activation) are served instead\n"
           "of binding the ports: each must be bound to --listen ADDR with the main or\n"
           "the fallback port.\n"
           "Once both ports listen, the first line on standard output is\n"
           "  listening main=http://ADDR:PORT/appinit.php fallback=http://ADDR:PORT/\n"
           "SIGINT or SIGTERM stops the server.\n";
}

}  // namespace veltra
