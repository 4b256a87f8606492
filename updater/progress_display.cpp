// Progress bar and progress lines.
#include "updater/progress_display.h"

#include <cstdio>
#include <ostream>

#include "base/compiler_warnings.h"

namespace veltra {
namespace {

constexpr int64_t kMiB = 1024 * 1024;
constexpr int kBarWidth = 30;

std::string Megabytes(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / kMiB);
    return text;
}

}  // namespace

ProgressDisplay::ProgressDisplay(std::ostream& out, bool bar) : out(out), bar(bar) {}

// Nothing is shown until some bytes arrive. The total counts only when it is positive and not
// exceeded; for example, 30 MiB of 120 MiB gives percent 25.
void ProgressDisplay::Update(int64_t received, int64_t total) {
    if (received <= 0) return;
    const bool known = total > 0 && received <= total;
    const int percent = known ? static_cast<int>(received * 100 / total) : 0;

    if (!bar) {
        // Without a bar, a line is printed once per 10% step, or once per whole MiB when the total
        // is unknown. lastStep only grows, so repeated calls print nothing new. For example,
        // percent 25 gives step 2 and the line "20%".
        const int64_t step = known ? percent / 10 : received / kMiB;
        if (step <= lastStep) return;
        lastStep = step;
        if (known) {
            out << "已下载 " << step * 10 << "% (" << Megabytes(received) << " / "
                << Megabytes(total) << ")\n";
        } else {
            out << "已下载 " << Megabytes(step * kMiB) << "\n";
        }
        out.flush();
        return;
    }

    std::string text;
    if (known) {
        // Example: 25% fills 25 * 30 / 100 = 7 of the 30 cells.
        const int filled = percent * kBarWidth / 100;
        char number[8];
        std::snprintf(number, sizeof number, "%3d%%", percent);
        VELTRA_GCC12_FALSE_RESTRICT_BEGIN
        text = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] " +
               number + "  " + Megabytes(received) + " / " + Megabytes(total);
        VELTRA_GCC12_FALSE_RESTRICT_END
    } else {
        text = "已下载 " + Megabytes(received);
    }
    // Identical text is not written again, which avoids redrawing on every callback.
    if (text == shown) return;
    // Pad over a longer previous text.
    std::string padding;
    // '\r' returns to the start of the line, so a shorter text would leave the end of the old one
    // visible without these spaces.
    if (shown.size() > text.size()) padding.assign(shown.size() - text.size(), ' ');
    out << '\r' << text << padding;
    out.flush();
    shown = text;
}

void ProgressDisplay::Finish() {
    // The bar line is ended only if something was drawn. Clearing shown means a second Finish
    // prints nothing.
    if (bar && !shown.empty()) {
        out << '\n';
        out.flush();
        shown.clear();
    }
}

}  // namespace veltra
