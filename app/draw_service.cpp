// The draw start-up.
#include "app/draw_service.h"

#include "app/draw_display.h"
#include "app/main_window_design.h"
#include "base/text_integer.h"

namespace veltra {
namespace {

// How many draws are fetched at start-up; the list is resized to exactly this many.
constexpr int kRecentDraws = 50;

}  // namespace

bool DrawService::RunStartup() {
    context.loading.Close();
    context.planBook.AddPlanByType(context.profile.planName, context.profile.planTitle,
                                   context.view.ReadPeriodSetting());
    context.planBook.SetHistoryLimit(0);
    context.planBook.SetHitPercent(80);
    context.planBook.SetResetOnMisses(0);
    return FetchAndShowDraws();
}

bool DrawService::FetchAndShowDraws() {
    DrawSnapshot latest;
    context.windows.ProcessPendingEvents();
    context.windows.SetBrowserAddress(kMainWindow, control::kAdvertBox, context.appInfo.advert1);
    context.windows.ProcessPendingEvents();
    // The poll's result is not checked: when it fails, latest stays a default snapshot and is
    // shown as it is below.
    context.periodClock.Poll(latest);
    FetchRecentDraws(context.windows, context.client, kRecentDraws, context.recentDraws);
    // FetchRecentDraws leaves the list as it was on failure, so the start-up's empty list still
    // counts zero here.
    if (context.recentDraws.Count() == 0) {
        context.windows.ShowMessage("获取网络开奖数据失败！", MessageButtons::kOk);
        return false;
    }
    ShowLatestDraw(context.view, latest);
    // AddDrawRow puts each row on top, so the oldest goes first: with 50 draws At(50) ends at the
    // bottom and At(1), the newest, on top.
    for (int i = context.recentDraws.Count(); i >= 1; --i)
        AddDrawRow(context.view, context.recentDraws.At(i));
    // The plan is built from the period setting already in the state.
    context.planDisplay.Rebuild(context.state.periodCount);
    return true;
}

bool FetchRecentDraws(WindowSystem& windows, AppServerClient& client, int count,
                      RecentDraws& list) {
    DrawTable table;
    if (!client.SelectDraw(count, table)) {
        windows.ShowMessage("查询最近开奖数据失败！" + client.LastError(), MessageButtons::kOk);
        return false;
    }
    // Resized before filling, so rows the server did not send stay fresh records rather than stale
    // ones.
    list.Resize(count);
    // A table with more rows than asked for keeps the first count; a row with fewer
    // than five cells leaves the missing fields empty.
    for (int r = 1; r <= std::min(count, table.Rows()); ++r) {
        DrawRecord& record = list[r];
        record.tag = table.Cell(r, 1);
        record.period = table.Cell(r, 2);
        record.drawTime = table.Cell(r, 3);
        record.numbers = table.Cell(r, 4);
        // The fifth cell is read as a 32-bit integer.
        record.seed = Int32OfText(table.Cell(r, 5));
    }
    return true;
}

}  // namespace veltra
