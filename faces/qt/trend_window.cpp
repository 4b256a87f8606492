// The trend window.
#include "faces/qt/trend_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "faces/qt/trend_cell_delegate.h"
#include "faces/qt/trend_grid_model.h"

namespace veltra {
namespace {

// kHigh marks tone 1 and a deviating verdict, kLow marks any other nonzero tone, and kConsistent
// marks a verdict that does not deviate.
const QColor kHigh(0xc0, 0x1f, 0x2a);
const QColor kLow(0x2a, 0x6f, 0xc0);
const QColor kConsistent(0x2a, 0x7a, 0x3a);

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* MakeLabel(QWidget* parent, const char* name, bool wrap) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setWordWrap(wrap);
    return label;
}

// A grid part: cells painted by the delegate, no selection, fixed row heights (the
// view never measures rows that are not on screen).
QTableView* MakeGrid(QWidget* parent, TrendGridModel* model, QAbstractItemDelegate* delegate,
                     const char* name) {
    auto* table = new QTableView(parent);
    table->setObjectName(QString::fromUtf8(name));
    table->setModel(model);
    table->setItemDelegate(delegate);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With pixel scrolling both grids' scroll bars count pixels. Copying the grid's value to the
    // footer therefore moves both by the same offset.
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->verticalHeader()->setVisible(false);
    // Fixed row heights come from the default section size that FitColumns sets.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setHighlightSections(false);
    // Both parts keep a vertical scroll bar so that their columns line up.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return table;
}

// A plain read-only table for the 冷热 and fairness pages. The last column takes the spare width.
QTableView* MakeTextTable(QWidget* parent, QStandardItemModel* model, const char* name) {
    auto* table = new QTableView(parent);
    table->setObjectName(QString::fromUtf8(name));
    table->setModel(model);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

void FillTable(QStandardItemModel* model, const TrendTable& table) {
    // clear() drops the old headers and rows too, so a table with fewer columns leaves nothing
    // behind.
    model->clear();
    QStringList headers;
    for (const std::string& c : table.columns) headers << Q(c);
    model->setHorizontalHeaderLabels(headers);
    for (size_t r = 0; r < table.rows.size(); ++r) {
        QList<QStandardItem*> items;
        // A row without a tone entry counts as tone 0 and stays plain. Tone 1 is bold kHigh, and
        // any other nonzero tone is bold kLow.
        const int tone = r < table.tones.size() ? table.tones[r] : 0;
        for (const std::string& cell : table.rows[r]) {
            auto* item = new QStandardItem(Q(cell));
            if (tone != 0) {
                item->setForeground(tone == 1 ? kHigh : kLow);
                QFont bold;
                bold.setBold(true);
                item->setFont(bold);
            }
            items << item;
        }
        model->appendRow(items);
    }
}

}  // namespace

TrendWindow::TrendWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QString::fromUtf8(kTrendWindow));
    setWindowTitle(QStringLiteral("走势与遗漏"));
    resize(1260, 760);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout();
    auto* spanLabel = new QLabel(QStringLiteral("范围："), this);
    spanLabel->setObjectName(QStringLiteral("标签_范围"));
    bar->addWidget(spanLabel);
    spanCombo = new QComboBox(this);
    spanCombo->setObjectName(QString::fromUtf8(trend_control::kSpanCombo));
    bar->addWidget(spanCombo);
    omissions = new QCheckBox(QStringLiteral("显示遗漏"), this);
    omissions->setObjectName(QString::fromUtf8(trend_control::kOmissionCheck));
    // Checked, to match the model's starting showOmissions of true.
    omissions->setChecked(true);
    omissions->setToolTip(QStringLiteral("关掉后没开出的格不写遗漏期数，只看开出的颜色"));
    bar->addWidget(omissions);
    summary = MakeLabel(this, trend_control::kSummaryLabel, false);
    bar->addWidget(summary, 1);
    layout->addLayout(bar);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QString::fromUtf8(trend_control::kTabs));
    // One delegate, parented to the window, paints both the grid and the footer.
    auto* delegate = new TrendCellDelegate(this);

    auto* gridPage = new QWidget(tabs);
    auto* gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setSpacing(0);
    gridModel = new TrendGridModel(TrendGridModel::Part::kDraws, this);
    grid = MakeGrid(gridPage, gridModel, delegate, trend_control::kGrid);
    gridLayout->addWidget(grid, 1);
    footerModel = new TrendGridModel(TrendGridModel::Part::kFooter, this);
    footer = MakeGrid(gridPage, footerModel, delegate, trend_control::kFooter);
    // The footer shows no header of its own and no horizontal bar. The grid's header and bar drive
    // its columns.
    footer->horizontalHeader()->setVisible(false);
    footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The footer's height is fixed in FitColumns to fit all its rows.
    footer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    gridLayout->addWidget(footer);
    // The statistics rows follow the grid's columns: widths and horizontal scrolling.
    QObject::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged,
                     footer->horizontalScrollBar(), &QScrollBar::setValue);
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
                     [this](int column, int, int width) { footer->setColumnWidth(column, width); });
    tabs->addTab(gridPage, QStringLiteral("走势图"));

    auto* hotColdPage = new QWidget(tabs);
    auto* hotColdLayout = new QVBoxLayout(hotColdPage);
    hotColdNote = MakeLabel(hotColdPage, trend_control::kHotColdNote, true);
    hotColdLayout->addWidget(hotColdNote);
    hotColdModel = new QStandardItemModel(this);
    hotColdTable = MakeTextTable(hotColdPage, hotColdModel, trend_control::kHotColdTable);
    hotColdLayout->addWidget(hotColdTable, 1);
    tabs->addTab(hotColdPage, QStringLiteral("冷热"));

    auto* fairnessPage = new QWidget(tabs);
    auto* fairnessLayout = new QVBoxLayout(fairnessPage);
    verdict = MakeLabel(fairnessPage, trend_control::kVerdictLabel, true);
    QFont large = verdict->font();
    // A font set in pixels reports pointSizeF of -1, so the pixel size is scaled instead. For
    // example, 10pt becomes 14pt and 15px becomes 21px.
    if (large.pointSizeF() > 0) {
        large.setPointSizeF(large.pointSizeF() * 1.4);
    } else {
        large.setPixelSize(large.pixelSize() * 7 / 5);
    }
    large.setBold(true);
    verdict->setFont(large);
    fairnessLayout->addWidget(verdict);
    fairnessModel = new QStandardItemModel(this);
    fairnessTable = MakeTextTable(fairnessPage, fairnessModel, trend_control::kFairnessTable);
    // About fourteen text lines high, so the note under the table stays in sight.
    fairnessTable->setMaximumHeight(fairnessTable->fontMetrics().height() * 14);
    fairnessLayout->addWidget(fairnessTable);
    fairnessNote = MakeLabel(fairnessPage, trend_control::kFairnessNote, true);
    fairnessLayout->addWidget(fairnessNote);
    fairnessLayout->addStretch(1);
    tabs->addTab(fairnessPage, QStringLiteral("公平性检验"));
    layout->addWidget(tabs, 1);

    notice = MakeLabel(this, trend_control::kNoticeLabel, true);
    layout->addWidget(notice);
    status = MakeLabel(this, trend_control::kStatusLabel, false);
    layout->addWidget(status);

    // Only a choice made in the combo gets here. SetView blocks the combo's signals while it
    // refills it and then calls ShowSpan itself.
    QObject::connect(spanCombo, &QComboBox::currentIndexChanged, this, [this] { ShowSpan(); });
    QObject::connect(omissions, &QCheckBox::toggled, this, [this](bool on) {
        gridModel->SetShowOmissions(on);
        grid->viewport()->update();
    });
}

TrendWindow::~TrendWindow() {
    // The models point into the view, which goes before the child widgets and models.
    gridModel->SetSpan(nullptr, nullptr);
    footerModel->SetSpan(nullptr, nullptr);
}

int TrendWindow::SpanShown() const {
    return spanCombo->currentIndex();
}

void TrendWindow::SetView(TrendView newView) {
    // The first view opens on its own shownSpan. Later views keep the span already chosen, clamped
    // to the new count. For example, index 3 with two spans becomes 1.
    const int chosen = viewSet ? spanCombo->currentIndex() : newView.shownSpan;
    // The models point into the view: let go of it before it is replaced.
    gridModel->SetSpan(nullptr, nullptr);
    footerModel->SetSpan(nullptr, nullptr);
    // The view is kept by value. The models point into its columns and spans, so those addresses
    // hold until the next SetView.
    view = std::move(newView);
    viewSet = true;
    {
        // Without the blocker, clear and addItem would call ShowSpan on a half-filled combo.
        const QSignalBlocker quiet(spanCombo);
        spanCombo->clear();
        for (const TrendSpanView& span : view.spans) spanCombo->addItem(Q(span.name));
        spanCombo->setCurrentIndex(std::clamp(chosen, 0, spanCombo->count() - 1));
    }
    hotColdNote->setText(Q(view.hotColdNote));
    fairnessNote->setText(Q(view.fairnessNote));
    notice->setText(Q(view.notice));
    status->setText(Q(view.status));
    ShowSpan();
}

void TrendWindow::ShowSpan() {
    const int index = spanCombo->currentIndex();
    // An empty combo gives index -1 and leaves the page as it is.
    if (index < 0 || static_cast<size_t>(index) >= view.spans.size()) return;
    const TrendSpanView& span = view.spans[static_cast<size_t>(index)];
    gridModel->SetSpan(&view.columns, &span);
    footerModel->SetSpan(&view.columns, &span);
    // The old spans go first because the new span may have a different number of statistics rows.
    footer->clearSpans();
    // Each statistics row's name over the period and numbers columns.
    for (int row = 0; row < footerModel->rowCount(); ++row) footer->setSpan(row, 0, 1, 2);
    // Fitting comes after both models point at the span, since it reads their rows.
    FitColumns();
    // The newest draw in sight, also once the window has its size.
    grid->scrollToBottom();
    // The zero-delay call runs once pending layout has been handled. A window opened for the first
    // time only gets its real size then, so the bottom may have moved.
    QTimer::singleShot(0, grid, [table = grid] { table->scrollToBottom(); });
    summary->setText(Q(span.summary));
    FillTable(hotColdModel, span.hotCold);
    hotColdTable->resizeColumnsToContents();
    FillTable(fairnessModel, span.fairness);
    fairnessTable->resizeColumnsToContents();
    verdict->setText(Q(span.verdict));
    QPalette palette = verdict->palette();
    palette.setColor(QPalette::WindowText, span.deviates ? kHigh : kConsistent);
    verdict->setPalette(palette);
}

void TrendWindow::FitColumns() {
    // Sizes from the font, so they follow the window's scale.
    const QFontMetrics metrics(grid->font());
    QFont boldFont = grid->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    // Half a '0' plus two pixels is added to every column. For example, a '0' of 8px gives 6px.
    const int pad = metrics.horizontalAdvance(QLatin1Char('0')) / 2 + 2;
    const int rowHeight = metrics.height() + 6;
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    footer->verticalHeader()->setDefaultSectionSize(rowHeight);

    const int rows = gridModel->rowCount();
    // An omission is never more than the span's draws.
    const QString widestOmission(QString::number(std::max(rows, 1)).size(), QLatin1Char('8'));
    std::vector<int> widths(static_cast<size_t>(gridModel->columnCount()), 0);
    // With no column list the count is 0, and nothing is sized.
    if (widths.size() < 2) return;
    widths[0] =
        std::max(metrics.horizontalAdvance(QStringLiteral("20261211082")),
                 rows > 0 ? metrics.horizontalAdvance(gridModel->CellText(rows - 1, 0)) : 0);
    widths[1] = metrics.horizontalAdvance(QStringLiteral("6 6 6"));
    for (int column = 0; column < TrendGridModel::kLeadColumns; ++column) {
        // Only the header's last line counts, the name after the line break.
        const QString header = gridModel->headerData(column, Qt::Horizontal, Qt::DisplayRole)
                                   .toString()
                                   .section(QLatin1Char('\n'), -1);
        widths[static_cast<size_t>(column)] =
            std::max(widths[static_cast<size_t>(column)], metrics.horizontalAdvance(header));
    }
    for (int column = TrendGridModel::kLeadColumns; column < gridModel->columnCount(); ++column) {
        const TrendColumn* c = gridModel->ColumnAt(column);
        // An item column fits its name, its hit text in bold (or the sample "3" when it has none),
        // the widest omission and every footer cell under it.
        int width = std::max({metrics.horizontalAdvance(Q(c->name)),
                              bold.horizontalAdvance(Q(c->hitText.empty() ? "3" : c->hitText)),
                              metrics.horizontalAdvance(widestOmission)});
        for (int row = 0; row < footerModel->rowCount(); ++row) {
            width = std::max(width, metrics.horizontalAdvance(footerModel->CellText(row, column)));
        }
        widths[static_cast<size_t>(column)] = width;
    }
    // The statistics rows' names span the first two columns.
    int names = 0;
    for (int row = 0; row < footerModel->rowCount(); ++row) {
        names = std::max(names, bold.horizontalAdvance(footerModel->CellText(row, 0)));
    }
    // Column 1 grows until the two spanned columns hold the widest bold row name. For example,
    // names 100, widths[0] 60 and pad 6 give widths[1] of at least 46, so the span is 60+6+46+6 =
    // 118.
    widths[1] = std::max(widths[1], names + 2 * pad - widths[0] - pad);
    for (size_t column = 0; column < widths.size(); ++column) {
        grid->setColumnWidth(static_cast<int>(column), widths[column] + pad);
        footer->setColumnWidth(static_cast<int>(column), widths[column] + pad);
    }
    // Exactly all the statistics rows plus the frame, so the footer never scrolls vertically.
    footer->setFixedHeight(rowHeight * footerModel->rowCount() + 2 * footer->frameWidth());
}

}  // namespace veltra
