/*
 * Checks that HeadlessWindowSystem keeps text and selection per window and control, records each
 * message box, answers boxes from a script, and runs the pending-event hook once per
 * ProcessPendingEvents call.
 */
#include "faces/headless/headless_window_system.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(HeadlessWindowSystem, KeepsControlTextAndAnswersMessagesInOrder) {
    HeadlessWindowSystem windows;
    EXPECT_EQ(windows.Text("main", "box"), "");
    windows.SetText("main", "box", "计划");
    windows.SetSelectionStart("main", "box", -1);
    EXPECT_EQ(windows.Text("main", "box"), "计划");
    EXPECT_EQ(windows.Control("main", "box")->selectionStart, -1);

    windows.ScriptAnswers({MessageResult::kCancel, MessageResult::kCancel});
    EXPECT_EQ(windows.ShowMessage("offer", MessageButtons::kOkCancel), MessageResult::kCancel);
    EXPECT_EQ(windows.ShowMessage("note", MessageButtons::kOk), MessageResult::kOk);
    // The kOk box used up the second scripted answer yet still returned kOk, so this box meets an
    // empty script and gets kOk.
    EXPECT_EQ(windows.ShowMessage("again", MessageButtons::kOkCancel), MessageResult::kOk);
    ASSERT_EQ(windows.Messages().size(), 3u);
    EXPECT_EQ(windows.Messages()[0].text, "offer");

    int runs = 0;
    windows.SetPendingEventHook([&] { ++runs; });
    windows.ProcessPendingEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(windows.PendingEventRuns(), 1);
}

}  // namespace
}  // namespace veltra
