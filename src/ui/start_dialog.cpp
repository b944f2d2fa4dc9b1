#include "ui/start_dialog.h"

#include "config/constants.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace fervandix::ui {

StartDialog::StartDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Выбор расчёта"));
    setFixedSize(800, 350);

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

    connect(btn_pipes, &QPushButton::clicked, this, &StartDialog::_choose_pipes);
    connect(btn_roof, &QPushButton::clicked, this, &StartDialog::_choose_roof);

    setStyleSheet(QString::fromUtf8(config::DIALOG_STYLESHEET.data(),
                                    qsizetype(config::DIALOG_STYLESHEET.size())));

    _fit_buttons();
}

void StartDialog::_fit_buttons() {
    // Both buttons are 320 pixels wide. Where the font would cut the longer caption, they grow
    // alike up to what the row holds, and then give up some of their side padding.
    constexpr int width = 320;
    constexpr int row_width = 800 - 2 * 40;
    constexpr int widest = (row_width - 20) / 2;
    int needed = width;
    for (QPushButton* b : {btn_pipes, btn_roof}) {
        b->ensurePolished();
        needed = std::max(needed, b->sizeHint().width());
    }
    const int chosen = std::min(needed, widest);
    if (needed > chosen) {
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

} // namespace fervandix::ui
