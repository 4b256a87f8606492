// The terminal view: draws the headless main window (title, live panel, countdown,
// plan box, newest history rows, loading message) on a terminal or as plain log
// lines, answers message boxes from the terminal, and ends the message loop on
// Ctrl+C or SIGTERM.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <iosfwd>
#include <string>
#include <vector>

#include "faces/headless/headless_window_system.h"

namespace veltra {

class TerminalView {
  public:
    struct ScreenSize {
        int rows = 24;
        int columns = 80;
    };

    // outputIsTerminal: redraw the screen with ANSI escapes; otherwise print each
    // change as plain lines without escapes (the countdown only when a count starts or
    // the drawing begins, not every second). inputIsTerminal: the update offer is
    // asked on input; otherwise it is declined, unless acceptUpdate accepts it.
    // The window system and both streams must outlive the view.
    TerminalView(HeadlessWindowSystem& windows, std::ostream& output, bool outputIsTerminal,
                 std::istream& input, bool inputIsTerminal, bool acceptUpdate);
    ~TerminalView();
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    // Installs the change listener, the message responder, the idle hook and the
    // pending-event hook on the window system. Detach (also run by the destructor)
    // removes them.
    void Attach();
    void Detach();

    // Ctrl+C and SIGTERM set a flag that the next Idle turns into QuitMessageLoop(0).
    // The handler is reset after its first signal, so a second Ctrl+C ends a program
    // stuck in a network call at once. Restore puts back the previous handlers.
    static bool InstallSignalHandlers();
    static void RestoreSignalHandlers();
    // The flag those signals set, for waits that must end on them (the network).
    static const volatile std::sig_atomic_t* InterruptFlag();

    // A control changed: drawn by the next Flush.
    void MarkChanged() { dirty = true; }
    // Draws what changed since the last Flush; nothing when nothing changed.
    void Flush();
    // One turn of the message loop: quits on a signal, else flushes. Changes only
    // come from timer ticks, so the screen is redrawn at most once per tick.
    void Idle();
    // A message box: printed; OK/Cancel answered by acceptUpdate, the input or Cancel.
    MessageResult Answer(const std::string& text, MessageButtons buttons);
    // Single keys on a terminal: fd (standard input) is put in a mode without echo and
    // line buffering until Detach, and each turn of the loop reads what was typed:
    // 1 2 3 set the period setting and switch, c clears and rebuilds the plan, e
    // exports the record as CSV into the working directory, t shows the omissions of
    // the sums and forms over the newest 100 draws with the fairness check (on a
    // terminal until t is pressed again), q quits. False, nothing
    // changed, when fd is no terminal.
    bool EnableKeys(int fd);
    // One key as typed.
    void HandleKey(char key);
    // Rings the terminal's bell on every notification (a live draw with --notify).
    void SetBell(bool on) { bell = on; }
    // Where the terminal size comes from (default: the size of standard output).
    void SetScreenSizeSource(std::function<ScreenSize()> source) { screenSize = std::move(source); }

  private:
    // What the windows show, as the view draws it.
    struct Shown {
        std::string loading;  // the loading window's message while it exists
        bool main = false;    // the main window is visible; the fields below are set
        std::string title;
        std::string source;  // where the draws come from; empty: not said
        std::string periodLabel;
        std::string dice;  // the three dice of labels 1, 3 and 5, space separated
        std::string drawTime;
        std::string plan;                               // LF line ends
        std::vector<std::vector<std::string>> history;  // newest first, at most kHistoryRows
        int historyCount = 0;
        std::string record;  // the honest record's line
        std::string backfill;  // the history backfill's line (when it starts, when it ends)
        std::string balloon;
        int balloonShows = 0;
    };

    Shown Read() const;
    void PrintChanges(const Shown& now);
    // Whether the plain log prints the countdown text shown now; all: the main window
    // has just appeared.
    bool LogCountdown(const std::string& shown, bool all);
    const std::string& CountdownPlaceholder();
    std::string PrintedHistory(const Shown& now) const;
    void DrawScreen(const Shown& now);
    std::vector<std::string> Compose(const Shown& now, ScreenSize size) const;
    MessageResult Ask();
    void ReadKeys();
    void RestoreKeys();
    void Say(const std::string& text);
    void ShowTrend();

    HeadlessWindowSystem& windows;
    std::ostream& output;
    std::istream& input;
    bool outputIsTerminal;
    bool inputIsTerminal;
    bool acceptUpdate;
    std::function<ScreenSize()> screenSize;

    bool attached = false;
    bool dirty = true;
    bool loopRunning = false;
    Shown last;
    std::string lastFrame;
    std::string message;            // the latest message box, kept at the screen's foot
    std::string trend;              // the trend table shown instead of the plan; "": none
    std::string countdownPlaceholder;  // the countdown label's design text, once read
    int64_t countdownSeconds = -1;  // the countdown last seen by the plain log; -1: none
    int keysFd = -1;                // the terminal keys are read from; -1: none
    bool keysRaw = false;           // its mode is changed (saved in savedMode)
    struct TerminalMode;
    std::unique_ptr<TerminalMode> savedMode;
    bool bell = true;
};

}  // namespace veltra
