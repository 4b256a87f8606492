// The desktop look shared by every window: style, palette, a font that has the
// Chinese characters, the window icon. Call once, after the QApplication exists.
#pragma once

#include <string_view>

namespace veltra {

void PrepareQtApplication(std::string_view displayName);

// Keeps Qt's debug, information and warning messages (a missing XDG_RUNTIME_DIR, a
// platform plugin's remarks) off standard error unless verbose; critical and fatal
// messages always get through. Call before the QApplication is created.
void FilterQtMessages(bool verbose);

}  // namespace veltra
