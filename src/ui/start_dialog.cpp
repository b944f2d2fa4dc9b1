/*
 * Builds a fixed-size start window that ends by recording one choice and closing as accepted. The
 * constructor lays out the headings, the buttons and, when paths were given, a list of recent
 * projects. The outcome is either a calculation mode or a project path, and the handler stores it
 * before calling accept(), so the caller can read it once the dialog ends. Button widths are
 * settled last, because they depend on the applied style sheet.
 */
#include "ui/start_dialog.h"

#include "config/constants.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace fervandix::ui {

namespace {

constexpr int HEIGHT = 350;
// Height of one recent entry in pixels. The dialog height, the item hints and the list height use
// it alike, so the list has room for its rows without scrolling.
constexpr int RECENT_ROW = 28;

} // namespace

StartDialog::StartDialog(const QStringList& recent, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Выбор расчёта"));
    // Without recent projects the caption and list are not built, so they take no height. Three
    // paths add 40 + 3 * 28 = 124 pixels, making the window 534 high.
    const int recent_height = recent.isEmpty() ? 0 : 40 + RECENT_ROW * int(recent.size());
    setFixedSize(800, HEIGHT + 60 + recent_height);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(40, 30, 40, 30);

    auto* title = new QLabel(QStringLiteral("ВАЛМО РУС"), this);
    title->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700; color: #C0392B;"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* subtitle = new QLabel(QStringLiteral("Теплотехнический расчёт"), this);
    subtitle->setStyleSheet(QStringLiteral("font-size: 16px; color: #7F8C8D;"));
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);

    layout->addSpacing(10);
    auto* divider = new QLabel(this);
    divider->setFixedHeight(2);
    divider->setStyleSheet(QStringLiteral("background-color: #E0E0E0;"));
    layout->addWidget(divider);
    layout->addSpacing(10);

    auto* prompt = new QLabel(QStringLiteral("Выберите тип расчёта:"), this);
    prompt->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #2C3E50;"));
    prompt->setAlignment(Qt::AlignCenter);
    layout->addWidget(prompt);
    layout->addSpacing(10);

    btn_pipes = new QPushButton(QStringLiteral("Расчёт труб"), this);
    btn_roof = new QPushButton(QStringLiteral("Расчёт кровли/водостоков/желобов"), this);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(20);
    buttons->addStretch();
    for (QPushButton* b : {btn_pipes, btn_roof}) {
        b->setMinimumHeight(60);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    // Yesterday's work: the file dialog, or straight to a recent project.
    layout->addSpacing(10);
    auto* open_row = new QHBoxLayout();
    btn_open = new QPushButton(QStringLiteral("Открыть проект…"), this);
    btn_open->setObjectName(QStringLiteral("btn_open_project"));
    btn_open->setMinimumHeight(36);
    open_row->addStretch();
    open_row->addWidget(btn_open);
    open_row->addStretch();
    layout->addLayout(open_row);
    // The empty path tells this choice apart from a recent entry, which passes its own path.
    connect(btn_open, &QPushButton::clicked, this, [this] { _choose_project(QString()); });
    if (!recent.isEmpty()) {
        auto* caption = new QLabel(QStringLiteral("Недавние проекты:"), this);
        caption->setStyleSheet(QStringLiteral("font-weight: 600; color: #2C3E50;"));
        layout->addWidget(caption);
        recent_list = new QListWidget(this);
        recent_list->setObjectName(QStringLiteral("recent_projects"));
        // The file's name, then its folder: two projects of the same name stay apart. A long
        // folder loses its middle; the tooltip has the whole path.
        recent_list->setTextElideMode(Qt::ElideMiddle);
        recent_list->setStyleSheet(QStringLiteral("QListWidget { font-size: 13px; }"));
        for (const QString& path : recent) {
            const QFileInfo file(path);
            auto* item = new QListWidgetItem(file.fileName() + QStringLiteral(" — ") +
                                                 QDir::toNativeSeparators(file.path()),
                                             recent_list);
            // The visible text is rearranged and uses native separators, so the path as received
            // is kept here for open_item to read back.
            item->setData(Qt::UserRole, path);
            item->setToolTip(QDir::toNativeSeparators(path));
            // The zero width keeps long texts from widening the list's contents; they are elided
            // instead of scrolled sideways.
            item->setSizeHint(QSize(0, RECENT_ROW));
        }
        recent_list->setFixedHeight(RECENT_ROW * int(recent.size()) + 6);
        // A click opens a recent project, as Enter does; it reads as a list of links.
        const auto open_item = [this](QListWidgetItem* item) {
            _choose_project(item->data(Qt::UserRole).toString());
        };
        connect(recent_list, &QListWidget::itemActivated, this, open_item);
        connect(recent_list, &QListWidget::itemClicked, this, open_item);
        layout->addWidget(recent_list);
    }

    connect(btn_pipes, &QPushButton::clicked, this, &StartDialog::_choose_pipes);
    connect(btn_roof, &QPushButton::clicked, this, &StartDialog::_choose_roof);

    // Must precede _fit_buttons, since any font or padding the sheet sets enters the size hints
    // measured there.
    setStyleSheet(QString::fromUtf8(config::DIALOG_STYLESHEET.data(),
                                    qsizetype(config::DIALOG_STYLESHEET.size())));

    _fit_buttons();
}

void StartDialog::_fit_buttons() {
    // Both buttons are 320 pixels wide. Where the font would cut the longer caption, they grow
    // alike up to what the row holds, and then give up some of their side padding.
    constexpr int width = 320;
    constexpr int row_width = 800 - 2 * 40;
    // Half of the 720 pixel row after the 20 pixel gap: (720 - 20) / 2 = 350.
    constexpr int widest = (row_width - 20) / 2;
    int needed = width;
    for (QPushButton* b : {btn_pipes, btn_roof}) {
        // The size hint reflects the style sheet only once it has been applied to the button,
        // which otherwise waits until the button is first shown.
        b->ensurePolished();
        needed = std::max(needed, b->sizeHint().width());
    }
    const int chosen = std::min(needed, widest);
    if (needed > chosen) {
        // Half the excess comes off each side of a 24 pixel padding, with 4 as the floor. A need
        // of 370 against 350 gives 24 - 10 = 14; a need of 400 would give -1 and stays at 4.
        const int side = std::max(4, 24 - (needed - chosen + 1) / 2);
        for (QPushButton* b : {btn_pipes, btn_roof}) {
            b->setStyleSheet(QStringLiteral("padding-left: %1px; padding-right: %1px;").arg(side));
        }
    }
    btn_pipes->setFixedWidth(chosen);
    btn_roof->setFixedWidth(chosen);
}

void StartDialog::_choose_pipes() {
    _result_mode = WorkspaceMode::Pipes;
    accept();
}

void StartDialog::_choose_roof() {
    _result_mode = WorkspaceMode::Roof;
    accept();
}

void StartDialog::_choose_project(const QString& path) {
    // Leaves _result_mode alone, so choosing a project ends the dialog without setting a mode.
    _result_project = path;
    accept();
}

} // namespace fervandix::ui
