// The draw start-up: registers the product's plan, points the advert box at its
// page, takes the newest draw, fetches the recent draws, fills the live panel and
// the history list and rebuilds the plan from them.
#pragma once

#include "app/app_state.h"
#include "app/loading_window.h"
#include "app/main_view.h"
#include "app/plan_display.h"
#include "app/product_profile.h"
#include "draws/period_clock.h"
#include "draws/recent_draws.h"
#include "plan/plan_book.h"
#include "window/window_system.h"
#include "server/app_info.h"
#include "server/app_server_client.h"

namespace veltra {

// What the draw start-up works with.
struct DrawStartupParts {
    WindowSystem& windows;
    MainView& view;
    LoadingWindow& loading;
    const ProductProfile& profile;
    const AppState& state;
    const AppInfo& appInfo;
    AppServerClient& client;
    PeriodClock& periodClock;
    RecentDraws& recentDraws;
    PlanBook& planBook;
    PlanDisplay& planDisplay;
};

class DrawService {
  public:
    explicit DrawService(const DrawStartupParts& parts) : context(parts) {}

    // True when the draws are in place; false after the user was told why not.
    bool RunStartup();
    bool FetchAndShowDraws();

  private:
    const DrawStartupParts& context;
};

// The newest count draws into list (exactly count records, fresh ones where the
// server sent fewer rows; surplus rows are dropped). On failure the user is told,
// the list is left as it was and false returned.
bool FetchRecentDraws(WindowSystem& windows, AppServerClient& client, int count, RecentDraws& list);

}  // namespace veltra
