// The import command: options, reading each source, storing it, the counts.
#include "appserver/import_command.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "appserver/draw_import.h"
#include "appserver/draw_store.h"
#include "appserver/draw_timetable.h"

namespace veltra {

std::string ImportCommand::Help() {
    return "Usage: appserver import --store FILE [--timetable FIRST,INTERVAL,COUNT] [--replace]\n"
           "                        SOURCE...\n"
           "Stores the draws of each SOURCE (a file, or - for standard input) in the draw\n"
           "store FILE (created when missing) and prints for each\n"
           "  SOURCE: N new, M already stored, K refused\n"
           "Each refused row is named on standard error with its line (or record) number\n"
           "and the reason. Sources: draw-history rows (tag|+|period|+|time|+|numbers|+|seed),\n"
           "CSV with a header naming period,time,numbers (or 期号,开奖时间,开奖号码) in any\n"
           "order, in UTF-8 or GBK, or JSON {\"data\":[{\"expect\",\"opencode\",\"opentime\"}]}.\n"
           "A draw time more than " +
           std::to_string(DrawImport::kFutureToleranceSeconds / 60) +
           " minutes after the clock (Beijing time) is refused.\n"
           "A period stored with other numbers keeps the stored draw; with --replace the\n"
           "source's draw takes its place (also for another draw time), each replaced draw\n"
           "is named on standard error with what it was, and the counts read\n"
           "  SOURCE: N new, M already stored, R replaced, K refused\n"
           "Exit status: 0 when nothing was refused, 1 otherwise, 2 for a usage error.\n";
}

int ImportCommand::Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                       std::ostream& err, Clock& clock) {
    std::string storePath;
    DrawTimetable timetable;
    std::vector<std::string> sources;
    DrawStore::OnConflict onConflict = DrawStore::OnConflict::kKeepStored;
    const auto usage = [&](const std::string& why) {
        err << "appserver import: " << why << "\nTry 'appserver import --help'.\n";
        return 2;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << Help();
            return 0;
        }
        if (arg == "--replace") {
            onConflict = DrawStore::OnConflict::kReplace;
        } else if (arg == "--store" || arg == "--timetable") {
            if (i + 1 >= args.size()) return usage(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "--store") {
                if (value.empty()) return usage("bad value for --store: \"\"");
                storePath = value;
            } else {
                std::string why;
                const std::optional<DrawTimetable> parsed = DrawTimetable::Parse(value, &why);
                if (!parsed) return usage(why);
                timetable = *parsed;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else {
            sources.push_back(arg);
        }
    }
    if (storePath.empty()) return usage("--store FILE is needed");
    if (sources.empty()) return usage("no SOURCE to import");

    std::string error;
    std::optional<DrawStore> store = DrawStore::Open(storePath, &error);
    if (!store) {
        err << "appserver import: " << error << "\n";
        return 2;
    }
    bool refusedAny = false;
    for (const std::string& source : sources) {
        std::string bytes;
        std::error_code ec;
        if (source == "-") {
            std::ostringstream text;
            text << in.rdbuf();
            bytes = text.str();
        } else if (std::filesystem::is_directory(source, ec)) {
            err << source << ": cannot read (a directory)\n";
            refusedAny = true;
            continue;
        } else {
            std::ifstream file(source, std::ios::binary);
            std::ostringstream text;
            if (file) text << file.rdbuf();
            if (!file || file.bad()) {
                err << source << ": cannot read\n";
                refusedAny = true;
                continue;
            }
            bytes = text.str();
        }
        const DrawImport::Result parsed =
            DrawImport::Parse(bytes, timetable, clock.NowUnixSeconds());
        if (!parsed.ok) {
            err << source << ": " << parsed.error << "\n";
            out << source << ": 0 new, 0 already stored, 0 refused" << std::endl;
            refusedAny = true;
            continue;
        }
        const char* unit = parsed.format == DrawImport::Format::kJson ? "record " : "line ";
        std::vector<DrawRow> rows;
        std::vector<int> numbers;
        int refused = 0;
        for (const ImportRecord& record : parsed.records) {
            if (record.ok) {
                rows.push_back(record.row);
                numbers.push_back(record.number);
            } else {
                err << source << ": " << unit << record.number << ": " << record.reason << "\n";
                ++refused;
            }
        }
        const DrawStore::AddResult added =
            store->Add(rows, source == "-" ? "import of standard input" : "import of " + source,
                       clock.NowUnixSeconds(), onConflict);
        if (!added.ok) {
            err << source << ": nothing stored: " << added.error << "\n";
            refusedAny = true;
            continue;
        }
        int fresh = 0;
        int already = 0;
        int replaced = 0;
        for (size_t i = 0; i < added.outcomes.size(); ++i) {
            const DrawStore::Outcome outcome = added.outcomes[i];
            if (outcome == DrawStore::Outcome::kNew) ++fresh;
            if (outcome == DrawStore::Outcome::kAlreadyStored) ++already;
            if (outcome == DrawStore::Outcome::kConflict) {
                err << source << ": " << unit << numbers[i] << ": the period " << rows[i].period
                    << " is stored with other numbers (" << added.storedNumbers[i] << ", not "
                    << rows[i].numbers << "); the stored draw is kept (--replace corrects it)\n";
                ++refused;
            }
            if (outcome == DrawStore::Outcome::kReplaced) {
                err << source << ": " << unit << numbers[i] << ": the period " << rows[i].period
                    << " replaced: was " << added.storedNumbers[i] << " at "
                    << added.storedDrawTimes[i] << ", now " << rows[i].numbers << " at "
                    << rows[i].drawTime << "\n";
                ++replaced;
            }
        }
        if (refused > 0) refusedAny = true;
        err.flush();
        out << source << ": " << fresh << " new, " << already << " already stored, ";
        if (onConflict == DrawStore::OnConflict::kReplace) out << replaced << " replaced, ";
        out << refused << " refused" << std::endl;
    }
    return refusedAny ? 1 : 0;
}

}  // namespace veltra
