// Draw display steps.
#include "app/draw_display.h"

namespace veltra {

// Only the period gets a label; an empty snapshot shows the bare "当前期号：" and empty numbers.
void ShowLatestDraw(MainView& view, const DrawSnapshot& snapshot) {
    view.ShowCurrentDraw("当前期号：" + snapshot.latest.period, snapshot.latest.numbers);
}

void AddDrawRow(MainView& view, const DrawRecord& draw) {
    view.AddHistoryRow(draw.period, draw.numbers);
}

}  // namespace veltra
