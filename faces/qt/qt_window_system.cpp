// The window system on Qt 6 Widgets.
#include "faces/qt/qt_window_system.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <future>
#include <utility>

#include "faces/qt/balloon_tip.h"
#include "faces/qt/desktop_notifier.h"
#include "faces/qt/record_window.h"
#include "faces/qt/die_label.h"
#include "faces/qt/page_view.h"
#include "faces/qt/panel_widget.h"
#include "faces/qt/picture_button.h"
#include "faces/qt/plan_box.h"
#include "faces/qt/spin_edit.h"
#include "faces/qt/title_label.h"
#include "faces/qt/window_widget.h"

namespace veltra {
namespace {

// The longest time ShowWindow waits for a new window's first paint. A FirstPaint signal ends the
// wait sooner.
constexpr int kFirstPaintWaitMs = 1000;

// The explicit length lets a string_view without a terminating null convert correctly; the bytes
// are read as UTF-8.
QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text) {
    // toStdString yields UTF-8, so ToQt and FromQt convert back and forth.
    return text.toStdString();
}

// The program writes Windows line ends; Qt's text widgets and the desktop want LF.
QString ShownText(std::string_view text) {
    QString shown = ToQt(text);
    // For example, "a\r\nb" becomes "a\nb"; a lone "\r" is left as it is.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

Rect ToRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}
QRect ToQRect(const Rect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

// A picture carried by the program: the large ones are JPEG, the small ones PNG.
QString ArtworkPath(const std::string& name) {
    // An empty name gives an empty path, so Artwork returns a null pixmap.
    if (name.empty()) return {};
    const QString path = QStringLiteral(":/artwork/") + ToQt(name);
    const QString jpeg = path + QStringLiteral(".jpg");
    // The JPEG is checked for, but the PNG is not. If neither exists, loading gives a null pixmap
    // or image.
    return QFile::exists(jpeg) ? jpeg : path + QStringLiteral(".png");
}

QPixmap Artwork(const std::string& name) {
    return name.empty() ? QPixmap() : QPixmap(ArtworkPath(name));
}

// Reports a widget's loss of the keyboard focus.
class FocusLostFilter : public QObject {
  public:
    // The filter takes the watched widget as its Qt parent, so it is deleted together with that
    // widget.
    FocusLostFilter(QObject* parent, std::function<void()> onLost)
        : QObject(parent), lost(std::move(onLost)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The callback runs on every FocusOut, whatever the reason. The base eventFilter returns
        // false, so the widget still gets the event.
        if (event->type() == QEvent::FocusOut) lost();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> lost;
};

// Starts from the label's inherited font and palette, so each look changes only the attributes it
// names. The alignment is reset first so that kCountdown and kMessage can override it.
void ApplyLook(QLabel* label, ControlLook look) {
    QFont font = label->font();
    QPalette palette = label->palette();
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    switch (look) {
        case ControlLook::kWindowTitle:
            font.setBold(true);
            font.setPixelSize(15);
            palette.setColor(QPalette::WindowText, Qt::white);
            break;
        case ControlLook::kHeading:
            font.setBold(true);
            font.setPixelSize(17);
            palette.setColor(QPalette::WindowText, QColor(0x8a, 0x1a, 0x1f));
            break;
        case ControlLook::kCountdown:
            font.setBold(true);
            font.setPixelSize(16);
            palette.setColor(QPalette::WindowText, QColor(0xff, 0xe7, 0xa8));
            label->setAlignment(Qt::AlignCenter);
            break;
        case ControlLook::kColumnHeader:
            // Without autofill a QLabel does not paint its Window colour, and the header strip
            // would show the background under it.
            label->setAutoFillBackground(true);
            palette.setColor(QPalette::Window, QColor(0x8a, 0x1a, 0x1f));
            palette.setColor(QPalette::WindowText, Qt::white);
            break;
        case ControlLook::kMessage:
            font.setPixelSize(13);
            label->setAlignment(Qt::AlignCenter);
            break;
        case ControlLook::kNotice:
            font.setBold(true);
            font.setPixelSize(13);
            label->setIndent(6);
            break;
        case ControlLook::kDie:
        // kDie and kPlain keep the inherited font and palette unchanged.
        case ControlLook::kPlain:
            break;
    }
    label->setFont(font);
    label->setPalette(palette);
}

}  // namespace

QtWindowSystem::QtWindowSystem() = default;

QtWindowSystem::~QtWindowSystem() {
    // Cleared first so that signals fired while the widgets are being deleted reach no handler:
    // Dispatch returns when events is null.
    events = nullptr;
    // data() is null for a window Qt has already deleted, and deleting null does nothing.
    for (auto& [name, record] : windows) delete record->widget.data();
    windows.clear();
    // destroyed holds the windows queued by deleteLater plus the record and trend windows. Any of
    // them still alive is deleted here.
    for (const QPointer<QWidget>& widget : destroyed) delete widget.data();
}

// --- dispatch

void QtWindowSystem::Dispatch(const std::function<void(WindowEvents&)>& call) {
    // While an exception is waiting, every later handler is skipped until RethrowPending clears
    // it.
    if (!events || pending) return;
    try {
        call(*events);
    } catch (...) {
        // An exception must not cross Qt's event loop. It is stored, and every nested loop and
        // message box is ended, so control returns to a method that calls RethrowPending.
        pending = std::current_exception();
        AbandonLoops();
    }
}

void QtWindowSystem::AbandonLoops() {
    // Each call returns control to the code that started that loop or box. Those callers then find
    // pending set and rethrow.
    for (QEventLoop* loop : loops) loop->exit(0);
    for (QMessageBox* box : boxes) box->done(0);
}

void QtWindowSystem::RethrowPending() {
    // exchange clears pending before rethrowing, so Dispatch works again once the caller has
    // handled the exception.
    if (pending) std::rethrow_exception(std::exchange(pending, nullptr));
}

void QtWindowSystem::RunLoop(QEventLoop& loop) {
    // A loop entered now would be missed by the AbandonLoops that has already run, so it is not
    // entered.
    if (pending) return;
    // The loop is registered only while exec runs, so AbandonLoops can end it. Loops nest, and
    // each one removes itself when exec returns.
    loops.push_back(&loop);
    loop.exec();
    loops.erase(std::find(loops.begin(), loops.end(), &loop));
}

// --- windows

QtWindowSystem::WindowRecord* QtWindowSystem::FindWindow(std::string_view window) const {
    // find takes the string_view directly, with no std::string built for the lookup.
    const auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

QtWindowSystem::ControlRecord* QtWindowSystem::Find(std::string_view window,
                                                    std::string_view control) const {
    WindowRecord* record = FindWindow(window);
    if (!record) return nullptr;
    const auto it = record->controls.find(control);
    return it == record->controls.end() ? nullptr : &it->second;
}

QWidget* QtWindowSystem::WindowWidgetOf(std::string_view window) const {
    const WindowRecord* record = FindWindow(window);
    return record ? record->widget.data() : nullptr;
}

bool QtWindowSystem::CreateWindow(const WindowDesign& design) {
    // A duplicate name leaves the existing window untouched and returns false.
    if (FindWindow(design.name)) return false;
    auto record = std::make_unique<WindowRecord>();
    record->design = design;
    auto* widget = new WindowWidget(design.systemFrame);
    record->widget = widget;
    widget->setObjectName(ToQt(design.name));
    widget->setWindowTitle(ToQt(design.caption));
    // The window's size is fixed at the designed width and height.
    widget->setFixedSize(design.geometry.width, design.geometry.height);
    widget->move(design.geometry.x, design.geometry.y);
    // The background decodes on a thread of its own while the controls are built.
    std::future<QImage> background;
    if (!design.background.empty()) {
        // The path, including the QFile::exists check, is worked out on this thread and captured
        // by value. Only the QImage decoding runs on the worker, and the QPixmap is made later on
        // the GUI thread.
        background = std::async(std::launch::async,
                                [path = ArtworkPath(design.background)] { return QImage(path); });
    }

    // A copy is kept so the lambdas do not refer to design after this call returns.
    const std::string name = design.name;
    // Using the widget as the context object ends these connections when the widget is destroyed.
    QObject::connect(widget, &WindowWidget::CloseRequested, widget,
                     [this, name] { Dispatch([&](WindowEvents& e) { e.OnCloseRequest(name); }); });
    QObject::connect(widget, &WindowWidget::FirstActivation, widget, [this, name] {
        Dispatch([&](WindowEvents& e) { e.OnFirstActivation(name); });
    });
    QObject::connect(widget, &WindowWidget::FirstPaint, widget, [this, name] {
        // This call goes straight to firstPaintListener, not through Dispatch. It therefore runs
        // even with no events and while an exception is pending.
        if (firstPaintListener) firstPaintListener(name);
    });

    // The reference stays valid after the move: the unique_ptr keeps the record at the same
    // address inside the map.
    WindowRecord& built = *record;
    // The window must be in the map before its controls are built. BuildControl's SetText and
    // InsertListRow find controls through Find, which looks the window up first.
    windows.emplace(design.name, std::move(record));
    // In description order: a later control lies on top of an earlier one.
    for (const ControlDesign& control : design.controls) BuildControl(built, control);
    // get() blocks until the worker has finished decoding, if it is still running.
    if (background.valid()) widget->SetBackground(QPixmap::fromImage(background.get()));
    return true;
}

void QtWindowSystem::BuildControl(WindowRecord& record, const ControlDesign& design) {
    using K = ControlKind;
    QWidget* window = record.widget;
    QWidget* parent = window;
    // A control lands inside a named panel only if that panel was built earlier in the list. An
    // unknown or later panel name falls back to the window.
    if (!design.parent.empty()) {
        const auto panel = record.controls.find(design.parent);
        if (panel != record.controls.end() && panel->second.widget) parent = panel->second.widget;
    }
    const std::string w = record.design.name;
    const std::string c = design.name;
    // click and focusLost capture copies of both names, so they outlive design. Several control
    // kinds below share them.
    const auto click = [this, w, c] { Dispatch([&](WindowEvents& e) { e.OnClick(w, c); }); };
    const auto focusLost = [this, w, c] {
        Dispatch([&](WindowEvents& e) { e.OnFocusLost(w, c); });
    };

    ControlRecord control;
    control.design = design;
    control.geometry = design.geometry;
    QWidget* widget = nullptr;
    switch (design.kind) {
        case K::kLabel:
        case K::kTransparentLabel: {
            QLabel* label = nullptr;
            if (design.look == ControlLook::kDie) {
                label = new DieLabel(parent);
            } else if (design.look == ControlLook::kWindowTitle) {
                label = new TitleLabel(parent);
            } else {
                label = new QLabel(parent);
            }
            // PlainText keeps text containing "<" from being read as rich text.
            label->setTextFormat(Qt::PlainText);
            // A plain label has its own background; a transparent one shows what is under it.
            label->setAutoFillBackground(design.kind == K::kLabel);
            ApplyLook(label, design.look);
            widget = label;
            break;
        }
        case K::kPictureButton: {
            auto* button = new PictureButton(Artwork(design.picture), parent);
            QObject::connect(button, &QAbstractButton::clicked, button, click);
            widget = button;
            break;
        }
        case K::kButton: {
            auto* button = new QPushButton(parent);
            // With autoDefault off, pressing Enter in the window does not press this button.
            button->setAutoDefault(false);
            QObject::connect(button, &QAbstractButton::clicked, button, click);
            widget = button;
            break;
        }
        case K::kPanel:
            widget = new PanelWidget(parent);
            break;
        case K::kTimer: {
            // A timer has no widget, so control.widget stays null. The text, geometry and
            // visibility setters then only update the record. The timer stays stopped until
            // SetTimerPeriod gives it a positive period.
            auto* timer = new QTimer(window);
            timer->setObjectName(ToQt(design.name));
            QObject::connect(timer, &QTimer::timeout, timer,
                             [this, w, c] { Dispatch([&](WindowEvents& e) { e.OnTimer(w, c); }); });
            control.timer = timer;
            break;
        }
        case K::kEditBox: {
            auto* edit = new QLineEdit(parent);
            // The edit box owns the filter, so the filter goes when the edit box does.
            edit->installEventFilter(new FocusLostFilter(edit, focusLost));
            widget = edit;
            break;
        }
        case K::kSpinEditBox: {
            auto* spin = new SpinEdit(parent);
            QObject::connect(spin, &SpinEdit::FocusLost, spin, focusLost);
            widget = spin;
            break;
        }
        case K::kPlanEditBox: {
            auto* box = new PlanBox(parent);
            box->characterFilter = [this, w, c](int code) {
                // With no events the code comes back unchanged. Once a handler has thrown, the
                // filter returns 0.
                int answer = code;
                Dispatch([&](WindowEvents& e) { answer = e.OnCharacter(w, c, code); });
                return pending ? 0 : answer;
            };
            box->rightButtonUp = [this, w, c] {
                bool consumed = false;
                Dispatch([&](WindowEvents& e) { consumed = e.OnRightButtonUp(w, c); });
                // Reports true when the handler consumed the release, and also when a handler has
                // thrown.
                return consumed || pending;
            };
            widget = box;
            break;
        }
        case K::kComboBox: {
            auto* combo = new QComboBox(parent);
            for (const std::string& item : design.items) combo->addItem(ToQt(item));
            widget = combo;
            break;
        }
        case K::kSlider: {
            auto* slider = new QSlider(Qt::Horizontal, parent);
            // Keeps the range 0 to 100 until SetSliderRange changes it.
            slider->setRange(0, 100);
            // The program's own setters block signals, so this fires only for the user's moves.
            QObject::connect(slider, &QSlider::valueChanged, slider, [this, w, c] {
                Dispatch([&](WindowEvents& e) { e.OnSliderMoved(w, c); });
            });
            widget = slider;
            break;
        }
        case K::kListView: {
            auto* list = new QTreeWidget(parent);
            // Gives at least one column even when the design lists none. For example, no columns
            // gives one column with no title.
            list->setColumnCount(std::max<int>(1, static_cast<int>(design.columns.size())));
            QStringList titles;
            for (const ListColumn& column : design.columns) titles << ToQt(column.title);
            list->setHeaderLabels(titles);
            for (int i = 0; i < static_cast<int>(design.columns.size()); ++i) {
                list->setColumnWidth(i, design.columns[static_cast<size_t>(i)].width);
            }
            // The window draws its own header strip above the list.
            list->setHeaderHidden(true);
            list->header()->setStretchLastSection(false);
            list->setRootIsDecorated(false);
            list->setUniformRowHeights(true);
            list->setAlternatingRowColors(true);
            list->setFrameShape(QFrame::NoFrame);
            // Column widths come fixed from the design, and no horizontal scroll bar is offered.
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            widget = list;
            break;
        }
        case K::kBrowser: {
            auto* page = new PageView(parent);
            QObject::connect(page, &PageView::LinkClicked, page, [this, w, c](const QUrl& url) {
                // Link clicks go through Navigate, so the program can cancel them before the page
                // opens.
                Navigate(w, c, FromQt(url.toString()));
            });
            widget = page;
            break;
        }
        case K::kBalloonTip: {
            // The tip skips the shared widget block below, so it gets no geometry, tooltip or hide
            // call here. It is placed only when ShowBalloonTip pops it.
            auto* tip = new BalloonTip(window);
            tip->setObjectName(ToQt(design.name));
            control.widget = tip;
            break;
        }
        case K::kPictureBox: {
            auto* picture = new QLabel(parent);
            const QPixmap image = Artwork(design.picture);
            if (!image.isNull()) {
                const QSize size(design.geometry.width, design.geometry.height);
                // Fits inside the control and keeps the aspect ratio. For example, a 400x200
                // picture in a 100x100 box becomes 100x50.
                picture->setPixmap(
                    image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
            picture->setAlignment(Qt::AlignCenter);
            widget = picture;
            break;
        }
    }
    // Timers and balloon tips leave widget null, so they skip this block.
    if (widget) {
        if (!design.toolTip.empty()) widget->setToolTip(ToQt(design.toolTip));
        widget->setObjectName(ToQt(design.name));
        widget->setGeometry(ToQRect(design.geometry));
        if (!design.visible) widget->hide();
        control.widget = widget;
    }
    // The record is stored before SetText so Find can reach it. SetText then routes the first text
    // by widget type and stores it for every kind.
    record.controls.emplace(design.name, std::move(control));
    SetText(w, c, design.text);
    // Each row goes in at the current row count, so the designed rows keep their order.
    for (const auto& row : design.rows) InsertListRow(w, c, ListRowCount(w, c), row);
}

bool QtWindowSystem::WindowExists(std::string_view window) const {
    return FindWindow(window) != nullptr;
}

void QtWindowSystem::DestroyWindow(std::string_view window) {
    const auto it = windows.find(window);
    if (it == windows.end()) return;
    // The record is taken out and erased first. Handlers that run during teardown then see the
    // window as already gone.
    const std::unique_ptr<WindowRecord> record = std::move(it->second);
    windows.erase(it);
    for (auto& [name, control] : record->controls) {
        // Stopped now so that no timeout arrives during the wait before deleteLater takes effect.
        if (control.timer) control.timer->stop();
    }
    // Later, not now: the program may destroy a window from inside one of its
    // widgets' own signals (the close button).
    if (QWidget* widget = record->widget) {
        // Drops entries whose QPointer Qt has already cleared, so destroyed does not keep growing.
        std::erase_if(destroyed, [](const QPointer<QWidget>& gone) { return gone.isNull(); });
        destroyed.push_back(widget);
        widget->hide();
        widget->deleteLater();
    }
    // Raises any exception a handler stored while the window was being hidden.
    RethrowPending();
}

void QtWindowSystem::ShowWindow(std::string_view window) {
    WindowRecord* record = FindWindow(window);
    if (!record || !record->widget) return;
    WindowWidget* widget = record->widget;
    if (widget->isMinimized()) {
        // A minimised window needs showNormal to come back; show alone would leave it minimised.
        widget->showNormal();
    } else {
        widget->show();
    }
    widget->raise();
    widget->activateWindow();
    // Waits until the window has painted once, so it is drawn before the program goes on. The wait
    // ends on FirstPaint, on the timeout, or through AbandonLoops. The connections use the loop as
    // context, so they end with it.
    if (!widget->Painted()) {
        QEventLoop loop;
        QObject::connect(widget, &WindowWidget::FirstPaint, &loop, &QEventLoop::quit);
        QTimer::singleShot(kFirstPaintWaitMs, &loop, &QEventLoop::quit);
        RunLoop(loop);
    }
    RethrowPending();
}

bool QtWindowSystem::WindowVisible(std::string_view window) const {
    const WindowRecord* record = FindWindow(window);
    return record && record->widget && record->widget->isVisible();
}

void QtWindowSystem::MinimiseWindow(std::string_view window) {
    if (WindowRecord* record = FindWindow(window); record && record->widget) {
        record->widget->showMinimized();
    }
    RethrowPending();
}

void QtWindowSystem::SetWindowCaption(std::string_view window, std::string_view caption) {
    if (WindowRecord* record = FindWindow(window); record && record->widget) {
        record->widget->setWindowTitle(ToQt(caption));
    }
}

std::string QtWindowSystem::WindowCaption(std::string_view window) const {
    const WindowRecord* record = FindWindow(window);
    return record && record->widget ? FromQt(record->widget->windowTitle()) : std::string();
}

Rect QtWindowSystem::WindowGeometry(std::string_view window) const {
    const WindowRecord* record = FindWindow(window);
    return record && record->widget ? ToRect(record->widget->geometry()) : Rect{};
}

void QtWindowSystem::SetWindowBackground(std::string_view window, std::string_view picture) {
    if (WindowRecord* record = FindWindow(window); record && record->widget) {
        // An empty name passes a null pixmap to SetBackground.
        record->widget->SetBackground(Artwork(std::string(picture)));
    }
}

// --- control properties

std::string QtWindowSystem::Text(std::string_view window, std::string_view control) const {
    const ControlRecord* c = Find(window, control);
    if (!c) return {};
    switch (c->design.kind) {
        case ControlKind::kEditBox:
            // For editable kinds the text is read from the widget, because the user may have
            // changed it.
            if (auto* edit = qobject_cast<QLineEdit*>(c->widget)) return FromQt(edit->text());
            break;
        case ControlKind::kSpinEditBox:
            if (auto* spin = qobject_cast<SpinEdit*>(c->widget)) return FromQt(spin->Text());
            break;
        case ControlKind::kComboBox:
            if (auto* combo = qobject_cast<QComboBox*>(c->widget)) {
                // A combo box with no selection (index -1) gives an empty string, not the text of
                // the first item.
                return combo->currentIndex() >= 0 ? FromQt(combo->currentText()) : std::string();
            }
            break;
        default:
            break;
    }
    // Everything else shows what the program wrote, which the user cannot change.
    return c->text;
}

void QtWindowSystem::SetText(std::string_view window, std::string_view control,
                             std::string_view text) {
    ControlRecord* c = Find(window, control);
    if (!c) return;
    c->text = std::string(text);
    QWidget* widget = c->widget;
    // A picture box is also a QLabel. Calling setText on it would clear its pixmap.
    if (auto* label = qobject_cast<QLabel*>(widget);
        label && c->design.kind != ControlKind::kPictureBox) {
        label->setText(ShownText(text));
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(ShownText(text));
    } else if (auto* box = qobject_cast<PlanBox*>(widget)) {
        box->SetPlanText(ShownText(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Edit and spin boxes take the text as given, without the CRLF conversion.
        edit->setText(ToQt(text));
    } else if (auto* spin = qobject_cast<SpinEdit*>(widget)) {
        spin->SetText(ToQt(text));
    }
}

Rect QtWindowSystem::Geometry(std::string_view window, std::string_view control) const {
    const ControlRecord* c = Find(window, control);
    if (!c) return {};
    // A balloon tip's widget sits wherever it last popped up, so the stored geometry is used for
    // it instead.
    if (c->widget && c->design.kind != ControlKind::kBalloonTip)
        return ToRect(c->widget->geometry());
    return c->geometry;
}

void QtWindowSystem::SetGeometry(std::string_view window, std::string_view control,
                                 const Rect& geometry) {
    ControlRecord* c = Find(window, control);
    if (!c) return;
    c->geometry = geometry;
    if (c->widget && c->design.kind != ControlKind::kBalloonTip) {
        c->widget->setGeometry(ToQRect(geometry));
    }
}

bool QtWindowSystem::Visible(std::string_view window, std::string_view control) const {
    const ControlRecord* c = Find(window, control);
    if (!c) return false;
    // A balloon tip counts as visible only while it is on screen.
    if (c->design.kind == ControlKind::kBalloonTip) return c->widget && c->widget->isVisible();
    // isHidden reports the control's own state. A control that is shown inside a hidden window
    // therefore still counts as visible.
    if (c->widget) return !c->widget->isHidden();
    // A widgetless control, such as a timer, reports the stored flag.
    return c->design.visible;
}

void QtWindowSystem::SetVisible(std::string_view window, std::string_view control, bool visible) {
    ControlRecord* c = Find(window, control);
    if (!c) return;
    c->design.visible = visible;
    // A balloon tip can be hidden here but not shown. It appears only through ShowBalloonTip.
    if (c->widget && (c->design.kind != ControlKind::kBalloonTip || !visible)) {
        c->widget->setVisible(visible);
    }
    RethrowPending();
}

void QtWindowSystem::SetBackgroundColour(std::string_view window, std::string_view control,
                                         unsigned rgb) {
    ControlRecord* c = Find(window, control);
    if (!c || !c->widget) return;
    // The value is read as 0xRRGGBB. The top byte is masked off, and QColor made from a QRgb is
    // opaque.
    const QColor colour(QRgb(rgb & 0xFFFFFFu));
    if (auto* panel = qobject_cast<PanelWidget*>(c->widget)) {
        panel->SetColour(colour);
        return;
    }
    QPalette palette = c->widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    if (c->design.look == ControlLook::kNotice) {
        // Words that read on the strip, whatever colour it has.
        palette.setColor(QPalette::WindowText,
                         colour.lightness() < 160 ? QColor(Qt::white) : QColor(0x1f, 0x2d, 0x1f));
    }
    c->widget->setPalette(palette);
    // Without autofill, most widgets would not paint the new Window colour.
    c->widget->setAutoFillBackground(true);
}

void QtWindowSystem::SetSelectionStart(std::string_view window, std::string_view control,
                                       int position) {
    ControlRecord* c = Find(window, control);
    if (!c) return;
    if (auto* box = qobject_cast<PlanBox*>(c->widget)) {
        box->PlaceCaret(position);
    } else if (auto* edit = qobject_cast<QLineEdit*>(c->widget)) {
        // A negative position puts the caret after the last character.
        edit->setCursorPosition(position < 0 ? static_cast<int>(edit->text().size()) : position);
    }
}

int QtWindowSystem::ComboSelection(std::string_view window, std::string_view control) const {
    const ControlRecord* c = Find(window, control);
    const auto* combo = c ? qobject_cast<QComboBox*>(c->widget) : nullptr;
    return combo ? combo->currentIndex() : -1;
}

void QtWindowSystem::SetComboSelection(std::string_view window, std::string_view control,
                                       int index) {
    ControlRecord* c = Find(window, control);
    auto* combo = c ? qobject_cast<QComboBox*>(c->widget) : nullptr;
    if (!combo) return;
    // An index out of range clears the selection. For example, index 5 in a box with 3 items gives
    // -1.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void QtWindowSystem::SetSliderRange(std::string_view window, std::string_view control, int minimum,
                                    int maximum) {
    ControlRecord* c = Find(window, control);
    auto* slider = c ? qobject_cast<QSlider*>(c->widget) : nullptr;
    if (!slider) return;
    // Changing the range can clamp the value, so signals are blocked to keep that from being
    // reported as the user's move.
    const QSignalBlocker quiet(slider);
    // A maximum below the minimum collapses the range. For example, (10, 5) becomes 10 to 10.
    slider->setRange(minimum, std::max(minimum, maximum));
}

int QtWindowSystem::SliderPosition(std::string_view window, std::string_view control) const {
    const ControlRecord* c = Find(window, control);
    const auto* slider = c ? qobject_cast<QSlider*>(c->widget) : nullptr;
    return slider ? slider->value() : 0;
}

void QtWindowSystem::SetSliderPosition(std::string_view window, std::string_view control,
                                       int position) {
    ControlRecord* c = Find(window, control);
    auto* slider = c ? qobject_cast<QSlider*>(c->widget) : nullptr;
    if (!slider) return;
    // Clamped by the slider. Only the user's moves are reported, so the program's own
    // positions stay quiet, as on every window system.
    const QSignalBlocker quiet(slider);
    slider->setValue(position);
    RethrowPending();
}

void QtWindowSystem::SetSpinRange(std::string_view window, std::string_view control, int minimum,
                                  int maximum) {
    ControlRecord* c = Find(window, control);
    if (auto* spin = c ? qobject_cast<SpinEdit*>(c->widget) : nullptr) {
        spin->SetRange(minimum, maximum);
    }
}

void QtWindowSystem::InsertListRow(std::string_view window, std::string_view control, int index,
                                   const std::vector<std::string>& cells) {
    ControlRecord* c = Find(window, control);
    auto* list = c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr;
    if (!list) return;
    QStringList texts;
    for (const std::string& cell : cells) texts << ToQt(cell);
    // For example, -3 inserts at the top, and any index past the end appends the row.
    const int at = std::clamp(index, 0, list->topLevelItemCount());
    list->insertTopLevelItem(at, new QTreeWidgetItem(texts));
}

void QtWindowSystem::ClearListRows(std::string_view window, std::string_view control) {
    ControlRecord* c = Find(window, control);
    if (auto* list = c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr) list->clear();
}

int QtWindowSystem::ListRowCount(std::string_view window, std::string_view control) const {
    const ControlRecord* c = Find(window, control);
    const auto* list = c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr;
    return list ? list->topLevelItemCount() : 0;
}

std::string QtWindowSystem::ListCell(std::string_view window, std::string_view control, int row,
                                     int column) const {
    const ControlRecord* c = Find(window, control);
    const auto* list = c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr;
    const QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr;
    // topLevelItem returns null for a row out of range, so bad rows and bad columns both give an
    // empty string.
    if (!item || column < 0 || column >= item->columnCount()) return {};
    return FromQt(item->text(column));
}

void QtWindowSystem::SetTimerPeriod(std::string_view window, std::string_view timer,
                                    int milliseconds) {
    ControlRecord* c = Find(window, timer);
    if (!c || !c->timer) return;
    // A negative period counts as 0, which stops the timer. start restarts the interval from now,
    // even if the timer is already running.
    c->timerPeriod = std::max(milliseconds, 0);
    if (c->timerPeriod == 0) {
        c->timer->stop();
    } else {
        c->timer->start(c->timerPeriod);
    }
}

int QtWindowSystem::TimerPeriod(std::string_view window, std::string_view timer) const {
    const ControlRecord* c = Find(window, timer);
    // Gives 0 both for a timer that was never started and for one that was stopped.
    return c ? c->timerPeriod : 0;
}

void QtWindowSystem::SetBrowserAddress(std::string_view window, std::string_view control,
                                       std::string_view url) {
    ControlRecord* c = Find(window, control);
    if (!c || !qobject_cast<PageView*>(c->widget)) return;
    // Setting the address starts a navigation, which the program may cancel. This
    // is the program's own call, so its handler runs directly.
    if (events && events->OnBeforeNavigate(window, control, url)) return;
    // Looked up again because the handler may have destroyed the window, which would leave c
    // dangling.
    if ((c = Find(window, control))) {
        c->address = std::string(url);
        if (auto* page = qobject_cast<PageView*>(c->widget)) page->Open(QUrl(ToQt(url)));
    }
}

void QtWindowSystem::Navigate(const std::string& window, const std::string& control,
                              const std::string& url) {
    bool cancelled = false;
    // A user's link click goes through Dispatch. A cancel, or an exception the handler threw,
    // leaves the page where it was.
    Dispatch([&](WindowEvents& e) { cancelled = e.OnBeforeNavigate(window, control, url); });
    if (cancelled || pending) return;
    // Looked up again after the handler for the same reason as in SetBrowserAddress.
    if (ControlRecord* c = Find(window, control)) {
        c->address = url;
        if (auto* page = qobject_cast<PageView*>(c->widget)) page->Open(QUrl(ToQt(url)));
    }
}

std::string QtWindowSystem::BrowserAddress(std::string_view window,
                                           std::string_view control) const {
    const ControlRecord* c = Find(window, control);
    return c ? c->address : std::string();
}

// --- services

void QtWindowSystem::ProcessPendingEvents() {
    // Handlers that run during processEvents store their exceptions, and they are rethrown here.
    QCoreApplication::processEvents();
    RethrowPending();
}

MessageResult QtWindowSystem::ShowMessage(std::string_view text, MessageButtons buttons) {
    // Centred over the window the user is looking at, if any.
    QWidget* parent = nullptr;
    // Takes the last visible, unminimised window in map order, but an active window wins and ends
    // the search.
    for (const auto& [name, record] : windows) {
        if (record->widget && record->widget->isVisible() && !record->widget->isMinimized()) {
            parent = record->widget;
            if (record->widget->isActiveWindow()) break;
        }
    }
    QMessageBox box(parent);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(QString());
    box.setTextFormat(Qt::PlainText);
    box.setText(ShownText(text));
    // The accept button is the default. Escape maps to the reject button when there is one, and to
    // the accept button otherwise.
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QPushButton* cancel = buttons == MessageButtons::kOkCancel
                              ? box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole)
                              : nullptr;
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel ? cancel : ok);
    box.setWindowModality(Qt::ApplicationModal);
    // No box is shown while an exception is pending; the rethrow below ends the call.
    if (!pending) {
        boxes.push_back(&box);
        box.exec();
        boxes.erase(std::find(boxes.begin(), boxes.end(), &box));
    }
    RethrowPending();
    // A box with only OK always reports kOk, even when it was closed without a click.
    if (buttons == MessageButtons::kOk) return MessageResult::kOk;
    // Closing the box through Escape counts as clicking the escape button, so this gives kCancel.
    return box.clickedButton() == ok ? MessageResult::kOk : MessageResult::kCancel;
}

void QtWindowSystem::SetClipboardText(std::string_view text) {
    // CRLF is converted before copying, so ClipboardText returns LF line ends.
    QGuiApplication::clipboard()->setText(ShownText(text));
}

std::string QtWindowSystem::ClipboardText() const {
    return FromQt(QGuiApplication::clipboard()->text());
}

void QtWindowSystem::ShowBalloonTip(std::string_view window, std::string_view control,
                                    std::string_view text, int x, int y) {
    ControlRecord* c = Find(window, control);
    if (!c) return;
    // Stored so that Text returns what the tip last showed.
    c->text = std::string(text);
    if (auto* tip = qobject_cast<BalloonTip*>(c->widget)) tip->Pop(ShownText(text), QPoint(x, y));
}

void QtWindowSystem::ShowRecordWindow(const RecordView& view) {
    // Built on first use, and built again once the pointer no longer holds a window.
    // WA_DeleteOnClose deletes the window when the user closes it.
    if (!recordWindow) {
        // A window of its own, not a child of the main window: it stays where the user
        // put it while the main window is minimised.
        recordWindow = new RecordWindow();
        recordWindow->setAttribute(Qt::WA_DeleteOnClose);
        recordWindow->onNotifyChanged = [this](bool on) {
            Dispatch([&](WindowEvents& e) { e.OnRecordNotifyChanged(on); });
        };
        recordWindow->onExport = [this] {
            RecordExport result;
            Dispatch([&](WindowEvents& e) { result = e.OnRecordExport(); });
            return result;
        };
        // Copies the icon of the first entry in windows, if that entry has a widget.
        if (const WindowRecord* main = windows.empty() ? nullptr : windows.begin()->second.get()) {
            if (main->widget) recordWindow->setWindowIcon(main->widget->windowIcon());
        }
        // Listed in destroyed so the destructor deletes the window if it is still open.
        destroyed.push_back(recordWindow.data());
    }
    recordWindow->SetView(view);
    if (!recordWindow->isVisible()) recordWindow->show();
    recordWindow->raise();
    recordWindow->activateWindow();
}

void QtWindowSystem::RefreshRecordWindow(const RecordView& view) {
    if (RecordWindowOpen()) recordWindow->SetView(view);
}

void QtWindowSystem::PostRecordChanged() {
    // A second post before the queued call runs does nothing, so any number of changes give a
    // single OnRecordChanged.
    if (recordChangePosted.exchange(true)) return;  // one is on its way
    QMetaObject::invokeMethod(
        recordWakeUps.get(),
        [this] {
            // Cleared before dispatching, so a change posted during the handler queues one more
            // call.
            recordChangePosted = false;
            Dispatch([](WindowEvents& e) { e.OnRecordChanged(); });
        },
        Qt::QueuedConnection);
}

bool QtWindowSystem::RecordWindowOpen() const {
    return recordWindow && recordWindow->isVisible();
}

void QtWindowSystem::ShowTrendWindow(const TrendView& view) {
    if (!trendWindow) {
        // A window of its own, like the record window.
        trendWindow = new TrendWindow();
        trendWindow->setAttribute(Qt::WA_DeleteOnClose);
        if (const WindowRecord* main = windows.empty() ? nullptr : windows.begin()->second.get()) {
            if (main->widget) trendWindow->setWindowIcon(main->widget->windowIcon());
        }
        destroyed.push_back(trendWindow.data());
    }
    trendWindow->SetView(view);
    if (!trendWindow->isVisible()) trendWindow->show();
    trendWindow->raise();
    trendWindow->activateWindow();
}

void QtWindowSystem::UpdateTrendWindow(const TrendView& view) {
    if (TrendWindowOpen()) trendWindow->SetView(view);
}

bool QtWindowSystem::TrendWindowOpen() const {
    return trendWindow && trendWindow->isVisible();
}

void QtWindowSystem::ShowNotification(std::string_view title, std::string_view body) {
    // The notifier is named with the display name that PrepareQtApplication set.
    DesktopNotifier(QGuiApplication::applicationDisplayName()).Notify(ToQt(title), ToQt(body));
}

int QtWindowSystem::RunMessageLoop() {
    // If QuitMessageLoop was already called, no loop runs, and that call's code is returned at
    // once.
    if (!quitRequested) {
        QEventLoop loop;
        messageLoop = &loop;
        RunLoop(loop);
        messageLoop = nullptr;
    }
    RethrowPending();
    // The code given to QuitMessageLoop, or exitCode's starting value if it was never called.
    return exitCode;
}

void QtWindowSystem::QuitMessageLoop(int code) {
    exitCode = code;
    quitRequested = true;
    // Ends the running loop. RunLoop then removes it and RunMessageLoop returns.
    if (messageLoop) messageLoop->exit(code);
}

}  // namespace veltra
