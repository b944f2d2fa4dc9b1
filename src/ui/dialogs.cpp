#include "ui/dialogs.h"

#include "config/constants.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace fervandix::ui {

DisclaimerDialog::DisclaimerDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Предупреждение"));
    setModal(true);
    // The least size; a font wider than the one it was drawn for gets more height when shown.
    setFixedSize(600, 210);

    auto* label = new QLabel(
        QStringLiteral("Расчёты в программе предоставляются исключительно в ознакомительных целях "
                       "и не являются окончательными. Точный расчёт выполняют специалисты "
                       "компании «ВАЛМО РУС». Если какие-либо параметры вам неизвестны, "
                       "используйте значения по умолчанию."),
        this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setStyleSheet(QStringLiteral("font-size: 15px; color: #2C3E50; padding: 20px;"));

    auto* button = new QPushButton(QStringLiteral("Я понимаю это"), this);
    button->setMinimumHeight(40);
    button->setMinimumWidth(180);
    // Enter acknowledges, as the only action of the dialog; Escape still rejects.
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 10);
    layout->setSpacing(1);
    layout->addWidget(label);
    layout->addWidget(button, 0, Qt::AlignCenter);

    setStyleSheet(QString::fromUtf8(config::DIALOG_STYLESHEET.data(),
                                    qsizetype(config::DIALOG_STYLESHEET.size())));
}

void DisclaimerDialog::showEvent(QShowEvent* event) {
    // Styled and with its fonts by now: the wrapped text gets all the lines it needs.
    if (const int needed = layout()->totalHeightForWidth(width()); needed > height()) {
        setFixedHeight(needed);
    }
    QDialog::showEvent(event);
    QScreen* screen = this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

} // namespace fervandix::ui
