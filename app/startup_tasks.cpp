// Start-up steps.
#include "app/startup_tasks.h"

#include "app/draw_service.h"
#include "app/update_check.h"

namespace veltra {

// Builds a fresh UpdateCheck over context for each call and returns what its start-up run reports.
bool StartupTasks::RunUpdateCheck(std::string_view window, std::string_view planBox) {
    UpdateCheck check(context);
    return check.RunStartup(window, planBox);
}

// Likewise a fresh DrawService over draws.
bool StartupTasks::RunDrawStartup() {
    DrawService service(draws);
    return service.RunStartup();
}

}  // namespace veltra
