// The import command: options, reading each source, storing it, the counts.
#include "appserver/import_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>

#include "appserver/draw_import.h"
#include "appserver/draw_store.h"
#include "appserver/draw_timetable.h"
#include "base/line_reader.h"
#include "base/printable_text.h"

namespace veltra {
namespace {

// An open file, closed with the object.
class FileDescriptor {
  public:
    // -1 means no file; Valid tests for it and the destructor skips it.
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd(fd) {}
    // The moved-from object is left with -1, so only one destructor closes the descriptor.
    FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        // Swaps, so the descriptor this object held before is closed when the other object is
        // destroyed.
        std::swap(fd, other.fd);
        return *this;
    }
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int Get() const { return fd; }
    bool Valid() const { return fd >= 0; }

  private:
    int fd = -1;
};

// A source file opened for reading, when it is a regular file; *why says otherwise.
// Opened without waiting, so a FIFO without a writer is refused, not waited for.
FileDescriptor OpenSource(const std::string& path, std::string* why) {
    // O_NONBLOCK makes opening a FIFO that has no writer return at once instead of waiting.
    // O_CLOEXEC keeps the descriptor out of programs this process executes.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.Valid()) {
        *why = std::strerror(errno);
        return {};
    }
    struct stat info {};
    // Runs fstat on the open descriptor, so the type checked is that of the file actually opened,
    // not a second lookup of the path.
    if (::fstat(file.Get(), &info) != 0) {
        *why = std::strerror(errno);
        return {};
    }
    // Refuses anything but a regular file with a reason naming its kind. The descriptor is closed
    // when file goes out of scope.
    if (!S_ISREG(info.st_mode)) {
        *why = S_ISDIR(info.st_mode)                            ? "a directory"
               : S_ISFIFO(info.st_mode)                         ? "not a regular file: a FIFO"
               : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "not a regular file: a device"
                                                                : "not a regular file";
        return {};
    }
    // Clears O_NONBLOCK again so later reads wait for data like ordinary reads. If F_GETFL fails,
    // the flags are left as they are.
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);
    return file;
}

}  // namespace

std::string ImportCommand::Help() {
    // The minutes shown come from DrawImport::kFutureToleranceSeconds, so the help text follows
    // that constant.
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
           "A line over 4096 bytes is refused and ends the reading of its source; a JSON\n"
           "source is at most 16 MiB. A SOURCE that is not a regular file (a FIFO, a\n"
           "device, a directory) or cannot be opened stops the import before the store\n"
           "is opened.\n"
           "Exit status: 0 when nothing was refused, 1 otherwise, 2 for a usage error, a\n"
           "store that cannot be opened or a SOURCE that cannot be read.\n";
}

int ImportCommand::Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                       std::ostream& err, Clock& clock) {
    // Defaults: the timetable is the lottery's own day unless --timetable is given, and a
    // conflicting period keeps the stored draw unless --replace is given.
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
        // --help anywhere, even after other words, prints the help and returns 0 before the
        // remaining words are checked.
        if (arg == "--help" || arg == "-h") {
            out << Help();
            return 0;
        }
        if (arg == "--replace") {
            onConflict = DrawStore::OnConflict::kReplace;
        } else if (arg == "--store" || arg == "--timetable") {
            // A value-taking option consumes the next word whatever it is, so "--store --replace"
            // stores in a file named "--replace".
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
    // Checked after the loop, so options may come in any order. A repeated --store or --timetable
    // keeps the last value.
    if (storePath.empty()) return usage("--store FILE is needed");
    if (sources.empty()) return usage("no SOURCE to import");

    // Every source is looked at before the store is opened (or created): one that is
    // not a regular file would block (a FIFO) or never end (a device).
    bool unreadable = false;
    // This pass only opens and closes each file to check it. Every unreadable source is reported
    // before the single exit with status 2, and standard input is not checked.
    for (const std::string& source : sources) {
        if (source == "-") continue;
        std::string why;
        const FileDescriptor file = OpenSource(source, &why);
        if (!file.Valid()) {
            err << PrintableLine(source + ": cannot read (" + why + ")") << "\n";
            unreadable = true;
        }
    }
    if (unreadable) {
        err << "appserver import: nothing imported\n";
        return 2;
    }

    std::string error;
    // One store connection serves every source.
    std::optional<DrawStore> store = DrawStore::Open(storePath, &error);
    if (!store) {
        err << "appserver import: " << error << "\n";
        return 2;
    }
    bool refusedAny = false;
    for (const std::string& source : sources) {
        std::string why;
        FileDescriptor file;
        LineReader::Source bytes;
        if (source == "-") {
            bytes = LineReader::FromStream(in);
        } else {
            // The file is opened again for reading. A failure here counts as a refused source and
            // moves on to the next source instead of stopping the import.
            file = OpenSource(source, &why);
            if (!file.Valid()) {
                err << PrintableLine(source + ": cannot read (" + why + ")") << "\n";
                refusedAny = true;
                continue;
            }
            // Retries a read interrupted by a signal and reports any other failure as nullopt; 0
            // bytes is the end of the file. The lambda keeps only the raw descriptor, which file
            // holds open until this iteration ends.
            bytes = [fd = file.Get()](char* buffer, size_t size) -> std::optional<size_t> {
                for (;;) {
                    const ssize_t n = ::read(fd, buffer, size);
                    if (n >= 0) return static_cast<size_t>(n);
                    if (errno != EINTR) return std::nullopt;
                }
            };
        }
        LineReader lines(std::move(bytes), DrawImport::kMaxLineBytes);
        // The clock is read once per source for the reader.
        DrawImport::Reader reader(lines, timetable, clock.NowUnixSeconds());
        const std::string origin =
            source == "-" ? "import of standard input" : "import of " + source;
        // Each Next call refills this vector with the following batch of records.
        std::vector<ImportRecord> batch;
        int fresh = 0;
        int already = 0;
        int refused = 0;
        int replaced = 0;
        bool storeFailed = false;
        // Stored a batch at a time, each in a transaction of its own, so memory stays
        // bounded; the counts line comes once every batch is committed.
        while (!storeFailed && reader.Next(&batch)) {
            const char* unit =
                reader.SourceFormat() == DrawImport::Format::kJson ? "record " : "line ";
            // rows and numbers stay index-aligned with added.outcomes, so numbers[i] gives the
            // line or record behind outcome i.
            std::vector<DrawRow> rows;
            std::vector<int> numbers;
            for (const ImportRecord& record : batch) {
                if (record.ok) {
                    rows.push_back(record.row);
                    numbers.push_back(record.number);
                } else {
                    err << PrintableLine(source + ": " + unit + std::to_string(record.number) +
                                         ": " + record.reason)
                        << "\n";
                    ++refused;
                }
            }
            // Each batch goes to the store in one Add call; rows the reader refused never reach
            // it.
            const DrawStore::AddResult added =
                store->Add(rows, origin, clock.NowUnixSeconds(), onConflict);
            // A failed Add ends this source. The message says "not all stored" when an earlier
            // batch already produced outcomes, because batches already committed stay in the
            // store.
            if (!added.ok) {
                err << PrintableLine(source + ": " +
                                     (fresh + already + replaced > 0 ? "not all stored: "
                                                                     : "nothing stored: ") +
                                     added.error)
                    << "\n";
                storeFailed = true;
                break;
            }
            // Counts the outcomes one by one. A conflict counts as refused with the stored draw
            // kept, and a replacement is reported together with the draw it displaced.
            for (size_t i = 0; i < added.outcomes.size(); ++i) {
                const DrawStore::Outcome outcome = added.outcomes[i];
                if (outcome == DrawStore::Outcome::kNew) ++fresh;
                if (outcome == DrawStore::Outcome::kAlreadyStored) ++already;
                if (outcome == DrawStore::Outcome::kConflict) {
                    err << source << ": " << unit << numbers[i] << ": the period " << rows[i].period
                        << " is stored with other numbers (" << added.storedNumbers[i] << ", not "
                        << rows[i].numbers
                        << "); the stored draw is kept (--replace corrects it)\n";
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
        }
        // A store failure skips the counts line for this source, but the loop goes on with the
        // next source.
        if (storeFailed) {
            refusedAny = true;
            continue;
        }
        // A reader error, such as a line that ends the reading, is reported after the rows read
        // before it have been stored.
        if (!reader.Error().empty()) {
            err << PrintableLine(source + ": " + reader.Error()) << "\n";
            refusedAny = true;
        }
        if (refused > 0) refusedAny = true;
        // err is flushed before the counts line, so the per-row messages come first when both
        // streams reach one terminal.
        err.flush();
        out << source << ": " << fresh << " new, " << already << " already stored, ";
        // The replaced count appears only with --replace, giving the two counts formats shown in
        // Help.
        if (onConflict == DrawStore::OnConflict::kReplace) out << replaced << " replaced, ";
        out << refused << " refused" << std::endl;
    }
    // Returns 1 when any row or source was refused, a reader error occurred or a store write
    // failed, and 0 otherwise.
    return refusedAny ? 1 : 0;
}

}  // namespace veltra
