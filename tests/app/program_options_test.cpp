// The program's command line and its choice between the window and the terminal.
#include "app/program_options.h"

#include <gtest/gtest.h>

#include <map>

namespace veltra {
namespace {

TEST(DisplayAvailable, NeedsADisplayThePlatformCanUse) {
    struct Case {
        std::map<std::string, std::string> variables;
        bool available;
    };
    const Case cases[] = {
        {{}, false},
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"DISPLAY", ""}}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true},
        {{{"QT_QPA_PLATFORM", "xcb"}}, false},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, true},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":1"}}, false},
        {{{"QT_QPA_PLATFORM", "wayland-egl"}, {"WAYLAND_DISPLAY", "w"}}, true},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":1"}}, true},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
        {{{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":0"}}, true},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& [name, value] : c.variables) shown += name + "=" + value + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(DisplayAvailable([&](const char* name) -> const char* {
                      const auto found = c.variables.find(name);
                      return found == c.variables.end() ? nullptr : found->second.c_str();
                  }),
                  c.available);
    }
}

}  // namespace
}  // namespace veltra
