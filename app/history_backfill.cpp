// The history backfill's thread.
#include "app/history_backfill.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "draws/local_time.h"
#include "record/record_store.h"
#include "server/app_server_client.h"
#include "server/json_service.h"
#include "stats/dice_items.h"

namespace veltra {
namespace {

// After this many days in a row without an answer the server is taken to be down:
// the rest of the span waits for the next start instead of a timeout each.
constexpr int kFailuresBeforeGivingUp = 3;
// Conflicting draws named in the terminal's line; the rest are counted.
constexpr size_t kConflictsNamed = 3;

HttpTransport::Limits StoppedBy(HttpTransport::Limits limits, const std::atomic<bool>* stop) {
    limits.stop = stop;
    return limits;
}

// The program's clock as it was at the start, carried on by the steady clock: the
// backfill's calls never read the window thread's clock.
class CarriedClock final : public Clock {
  public:
    CarriedClock(int64_t seconds, int32_t uptime)
        : seconds(seconds), uptime(uptime), start(std::chrono::steady_clock::now()) {}
    int64_t NowUnixSeconds() override {
        return seconds + std::chrono::duration_cast<std::chrono::seconds>(Elapsed()).count();
    }
    int32_t UptimeMilliseconds() override {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed()).count();
        return static_cast<int32_t>(static_cast<uint32_t>(uptime) + static_cast<uint32_t>(ms));
    }

  private:
    std::chrono::steady_clock::duration Elapsed() const {
        return std::chrono::steady_clock::now() - start;
    }
    int64_t seconds;
    int32_t uptime;
    std::chrono::steady_clock::time_point start;
};

// "2024-1-5": the date as the client sends it.
std::string DateText(int64_t dayNumber) {
    const CivilTime date = CivilFromDays(dayNumber);
    return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
           std::to_string(date.day);
}

bool SameNumbers(const std::string& stored, const std::string& drawn) {
    const std::optional<DiceFaces> a = FacesOfNumbers(stored);
    const std::optional<DiceFaces> b = FacesOfNumbers(drawn);
    return a && b ? *a == *b : stored == drawn;
}

}  // namespace

std::string BackfillNote(const BackfillProgress& p) {
    if (!p.started) return {};
    std::string note =
        "补齐历史 " + std::to_string(p.asked) + "/" + std::to_string(p.total) + " 天";
    if (p.finished && p.failed > 0) note += "（" + std::to_string(p.failed) + " 天下次启动再补）";
    return note;
}

std::string BackfillLine(const BackfillProgress& p) {
    if (!p.started) return {};
    if (!p.finished) {
        return "补齐历史：" + std::to_string(p.total) + " 天的开奖不全，正在向服务器补齐";
    }
    std::string line = "补齐历史：向服务器取得 " + std::to_string(p.total - p.failed) + "/" +
                       std::to_string(p.total) + " 天，新增 " + std::to_string(p.added) + " 期";
    if (p.failed > 0) {
        line += "；" + std::to_string(p.failed) + " 天未能取得，下次启动再补（" + p.failure + "）";
    }
    if (p.stillShort > 0) {
        line += "；" + std::to_string(p.stillShort) + " 天服务器的开奖也不全";
    }
    if (p.conflictCount > 0) {
        line += "；" + std::to_string(p.conflictCount) + " 期与记录不符，未保存，保留记录：";
        for (size_t i = 0; i < p.conflicts.size(); ++i) line += (i ? "、" : "") + p.conflicts[i];
        if (static_cast<size_t>(p.conflictCount) > p.conflicts.size()) line += "等";
    }
    if (p.refused > 0) {
        line += "；" + std::to_string(p.refused) + " 行不是所查日期的开奖，未保存（" +
                p.firstRefused + "）";
    }
    return line;
}

std::vector<BackfillDay> BackfillSpan(int64_t lastDay, int days, const Period& newest,
                                      const DrawDay& drawDay) {
    std::vector<BackfillDay> span;
    for (int64_t day = lastDay - days + 1; day <= lastDay; ++day) {
        const int draws = day < newest.DayNumber()    ? drawDay.count
                          : day == newest.DayNumber() ? std::min(newest.Serial(), drawDay.count)
                                                      : 0;
        if (draws > 0) span.push_back({day, draws});
    }
    return span;
}

std::optional<std::string> BackfillRowProblem(const DrawTable& table, int row, int64_t dayNumber,
                                              const DrawDay& drawDay, DrawRecord* draw) {
    // tag, period, draw time, numbers, seed
    if (table.Columns() < 4) return "不是开奖行：" + table.Cell(row, 1);
    const std::string& periodText = table.Cell(row, 2);
    const std::string& timeText = table.Cell(row, 3);
    const std::string& numbers = table.Cell(row, 4);
    const std::optional<Period> period = Period::Parse(periodText);
    if (!period || !drawDay.Holds(*period)) return periodText + "：不是期号";
    if (period->DayNumber() != dayNumber) return periodText + "：不是所查日期的期号";
    // The period names the draw's day; its draw time is kept as the server gives it (a
    // demonstration day draws a day's periods minutes apart, at other days' times).
    if (!ParseLocalDateTime(timeText)) return periodText + "：开奖时间不是日期时间";
    if (!FacesOfNumbers(numbers)) return periodText + "：开奖号码不是三个点数";
    *draw = DrawRecord{table.Cell(row, 1), periodText, timeText, numbers, 0};
    return std::nullopt;
}

HistoryBackfill::HistoryBackfill(const HttpTransport& base, Settings backfillSettings,
                                 Store storeDraws, WaitForRecord wait, std::function<void()> wakeUp)
    : settings(std::move(backfillSettings)),
      store(std::move(storeDraws)),
      waitForRecord(std::move(wait)),
      wake(std::move(wakeUp)),
      transport(StoppedBy(base.GetLimits(), &stopping)) {}

HistoryBackfill::~HistoryBackfill() {
    stopping = true;
    if (thread.joinable()) thread.join();
}

void HistoryBackfill::Start() {
    if (!thread.joinable()) thread = std::thread([this] { Run(); });
}

BackfillProgress HistoryBackfill::Progress() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return progress;
}

void HistoryBackfill::WaitFinished() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return progress.finished; });
}

void HistoryBackfill::Publish(const std::function<void(BackfillProgress&)>& change) {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        change(progress);
    }
    changed.notify_all();
    if (wake) wake();
}

void HistoryBackfill::Run() {
    const auto finish = [&] { Publish([](BackfillProgress& p) { p.finished = true; }); };
    // The record is opened, and the start-up's draws written, on the record's thread:
    // the days are counted once they are in.
    if (waitForRecord) waitForRecord();
    RecordStore reader;
    std::string error;
    if (stopping || !reader.OpenForReading(settings.recordDirectory, &error)) {
        // A record that cannot be read was said when it was opened.
        finish();
        return;
    }
    const DrawDay& drawDay = settings.drawDay;
    const auto held = [&](const BackfillDay& day) {
        return reader.DrawsBetween(Period(day.dayNumber, 1).Text(),
                                   Period(day.dayNumber, drawDay.count).Text(),
                                   settings.drawClass);
    };
    std::vector<BackfillDay> missing;
    for (const BackfillDay& day :
         BackfillSpan(settings.today, settings.days, settings.newest, drawDay)) {
        const std::optional<std::vector<StoredDraw>> stored = held(day);
        if (!stored) {
            finish();
            return;
        }
        if (static_cast<int>(stored->size()) < day.draws) missing.push_back(day);
    }
    if (missing.empty() || stopping) {
        finish();
        return;
    }
    Publish([&](BackfillProgress& p) {
        p.started = true;
        p.total = static_cast<int>(missing.size());
    });

    // A client of its own: the program's client and its JSON documents belong to the
    // window's thread.
    JsonService json;
    CarriedClock clock(settings.nowSeconds, settings.uptimeMilliseconds);
    AppServerClient client(json, transport, clock);
    client.DataChannel().SetEndpoint(settings.dataUrl, settings.applicationId);
    client.SetToken(settings.token);

    int failedInARow = 0;
    for (size_t i = 0; i < missing.size() && !stopping; ++i) {
        if (failedInARow >= kFailuresBeforeGivingUp) {
            const int left = static_cast<int>(missing.size() - i);
            Publish([&](BackfillProgress& p) {
                p.failed += left;
                p.asked += left;
            });
            break;
        }
        const BackfillDay& day = missing[i];
        DrawTable table;
        const bool answered = client.SelectDrawDate(DateText(day.dayNumber), table);
        // Read again after the call: a live draw may have come in meanwhile.
        const std::optional<std::vector<StoredDraw>> stored =
            answered ? held(day) : std::optional<std::vector<StoredDraw>>();
        if (!stored) {
            ++failedInARow;
            const std::string why = answered ? reader.LastError() : client.LastError();
            Publish([&](BackfillProgress& p) {
                ++p.asked;
                ++p.failed;
                if (p.failure.empty()) p.failure = why;
            });
            continue;
        }
        failedInARow = 0;
        std::map<std::string, std::string> numbers;  // the day's draws: stored, then taken
        for (const StoredDraw& d : *stored) numbers.emplace(d.period, d.numbers);
        std::vector<DrawRecord> taken;
        std::vector<std::string> refusals, conflicts;
        for (int row = 1; row <= table.Rows(); ++row) {
            DrawRecord draw;
            if (std::optional<std::string> problem =
                    BackfillRowProblem(table, row, day.dayNumber, drawDay, &draw)) {
                refusals.push_back(std::move(*problem));
                continue;
            }
            const auto [known, fresh] = numbers.emplace(draw.period, draw.numbers);
            if (fresh) {
                taken.push_back(std::move(draw));
            } else if (!SameNumbers(known->second, draw.numbers)) {
                conflicts.push_back(draw.period + "（记录 " + known->second + "，服务器 " +
                                    draw.numbers + "）");
            }
        }
        if (!taken.empty() && store) store(taken);
        const bool stillShort = static_cast<int>(numbers.size()) < day.draws;
        Publish([&](BackfillProgress& p) {
            ++p.asked;
            p.added += static_cast<int64_t>(taken.size());
            p.stillShort += stillShort ? 1 : 0;
            if (p.refused == 0 && !refusals.empty()) p.firstRefused = refusals.front();
            p.refused += static_cast<int>(refusals.size());
            p.conflictCount += static_cast<int>(conflicts.size());
            for (std::string& c : conflicts) {
                if (p.conflicts.size() < kConflictsNamed) p.conflicts.push_back(std::move(c));
            }
        });
    }
    // Finished once the record holds what was handed to it.
    if (waitForRecord) waitForRecord();
    finish();
}

}  // namespace veltra
