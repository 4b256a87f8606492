// The two network steps of the main window's start-up, each run by a fresh object
// that lives for the step only.
#pragma once

#include <string_view>

#include "app/app_context.h"
#include "app/draw_service.h"

namespace veltra {

class StartupTasks {
  public:
    StartupTasks(AppContext& context, const DrawStartupParts& draws)
        : context(context), draws(draws) {}

    bool RunUpdateCheck(std::string_view window, std::string_view planBox);
    bool RunDrawStartup();

  private:
    AppContext& context;
    const DrawStartupParts& draws;
};

}  // namespace veltra
