/*
 * Runs the disclaimer and the start dialog the way a user would and checks both their outcome and
 * their look. Outcome tests go through exec_with(), which lets exec() block while a queued action
 * clicks, types or closes, and then compare the return code with the row's expected result. Look
 * tests check the texts and sizes set at construction, then show the dialog and measure geometry
 * or sample a painted pixel. The translation test alters state of the whole process, so it has to
 * stay behind the others.
 */
#include "config/constants.h"
#include "ui/dialogs.h"
#include "ui/resources.h"
#include "ui/start_dialog.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace fervandix;
using ui::DisclaimerDialog;
using ui::StartDialog;

namespace {

// Runs `act` on the dialog once its event loop is running, then the dialog's exec().
int exec_with(QDialog& dialog, const std::function<void(QDialog&)>& act) {
    // exec() blocks, so the action must be queued before it. A zero timer fires on the first turn
    // of the dialog's own event loop, and waiting for exposure there makes sure that keys and
    // clicks reach a window that is really on screen.
    QTimer::singleShot(0, &dialog, [&dialog, act] {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        act(dialog);
    });
    return dialog.exec();
}

// Searches the whole child tree and gives null for no button as well as for several, so a second
// button added to the dialog makes the callers' checks fail instead of testing the wrong one.
QPushButton* only_button(QDialog& d) {
    const auto buttons = d.findChildren<QPushButton*>();
    return buttons.size() == 1 ? buttons.front() : nullptr;
}

// Grabs what is painted instead of reading the style sheet, so a rule that is overridden or not
// applied shows up. A button 40 pixels high is sampled at (12, 20).
QColor colour_beside_text(QPushButton* button) {
    // Left of the centred text, inside the rounded corners: the button's own background.
    return button->grab().toImage().pixelColor(12, button->height() / 2);
}

} // namespace

// Qt Test calls private slots in the order they are declared, so a new test belongs above
// qt_texts_in_russian. A slot ending in _data is no test itself: it fills the table of rows for
// the slot of the same name.
class TestDialogs : public QObject {
    Q_OBJECT
  private slots:
    void disclaimer_outcome_data();
    void disclaimer_outcome();
    void disclaimer_looks();
    void disclaimer_grows_to_its_text_data();
    void disclaimer_grows_to_its_text();
    void disclaimer_is_centred_on_its_screen();
    void start_outcome_data();
    void start_outcome();
    void start_looks();
    void qt_texts_in_russian();
};

void TestDialogs::disclaimer_outcome_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("button") << "click" << int(QDialog::Accepted);
    QTest::newRow("Enter") << "enter" << int(QDialog::Accepted);
    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
    QTest::newRow("window closed") << "close" << int(QDialog::Rejected);
}

void TestDialogs::disclaimer_outcome() {
    QFETCH(QString, action);
    DisclaimerDialog dialog;
    const int result = exec_with(dialog, [action](QDialog& d) {
        if (action == "click") {
            only_button(static_cast<QDialog&>(d))->click();
        } else if (action == "enter") {
            // The key goes to the dialog and not to the button, so this covers QDialog's own
            // handling of Return, which presses the default button.
            QTest::keyClick(&d, Qt::Key_Return);
        } else if (action == "escape") {
            QTest::keyClick(&d, Qt::Key_Escape);
        } else {
            // QDialog treats closing its window as a rejection, hence the same expected result as
            // for Escape.
            d.close();
        }
    });
    QTEST(result, "result");
}

void TestDialogs::disclaimer_looks() {
    DisclaimerDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Предупреждение"));
    QVERIFY(dialog.isModal());
    // Equal minimum and maximum make the size fixed. They are read before show(); once shown, the
    // height is only bound from below, as disclaimer_grows_to_its_text checks.
    QCOMPARE(dialog.minimumSize(), QSize(600, 210));
    QCOMPARE(dialog.maximumSize(), QSize(600, 210));
    const auto labels = dialog.findChildren<QLabel*>();
    // A failed QCOMPARE returns from the test, so front() below is not reached with an empty list.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.front()->text(),
             QString("Расчёты в программе предоставляются исключительно в ознакомительных целях "
                     "и не являются окончательными. Точный расчёт выполняют специалисты "
                     "компании «ВАЛМО РУС». Если какие-либо параметры вам неизвестны, "
                     "используйте значения по умолчанию."));
    QPushButton* button = only_button(dialog);
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), QString("Я понимаю это"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(colour_beside_text(button), QColor("#880412"));
}

// A font wider or larger than the one the box was drawn for (DejaVu Sans in place of Segoe UI,
// a larger display scale) gets the box more height, never a cut last line; the width stays.
void TestDialogs::disclaimer_grows_to_its_text_data() {
    QTest::addColumn<int>("pixels");
    QTest::newRow("as drawn") << 15;
    QTest::newRow("larger") << 24;
    QTest::newRow("much larger") << 36;
}

void TestDialogs::disclaimer_grows_to_its_text() {
    QFETCH(int, pixels);
    DisclaimerDialog dialog;
    QLabel* label = dialog.findChild<QLabel*>();
    QVERIFY(label != nullptr);
    // Replaces the label's own style sheet to force the font size in pixels. This has to happen
    // before show(), so that the dialog opens with the larger text already in place.
    label->setStyleSheet(
        QStringLiteral("font-size: %1px; color: #2C3E50; padding: 20px;").arg(pixels));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.width(), 600);
    QVERIFY(dialog.height() >= 210);
    // heightForWidth() is the height the wrapped text needs at the label's present width; anything
    // less would cut off the last line.
    QVERIFY2(
        label->height() >= label->heightForWidth(label->width()),
        qPrintable(
            QString("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
    QPushButton* button = only_button(dialog);
    // QRect::bottom() is the last row inside the rectangle. A label from 0 with a height of 100
    // has its bottom at 99, so a button starting at 100 passes the strict comparison.
    QVERIFY(label->geometry().bottom() < button->geometry().top());
    QVERIFY(button->geometry().bottom() < dialog.height());
}

void TestDialogs::disclaimer_is_centred_on_its_screen() {
    DisclaimerDialog dialog;
    // Starts from the corner, so the test passes only if showing the dialog moves it.
    dialog.move(0, 0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The available area leaves out panels and task bars, while frameGeometry() includes the title
    // bar.
    const QPoint centre = dialog.screen()->availableGeometry().center();
    const QPoint got = dialog.frameGeometry().center();
    // One pixel in one direction is allowed for integer centres: a width of 600 from 0 has its
    // centre at 299.
    QVERIFY2(
        (got - centre).manhattanLength() <= 1,
        qPrintable(
            QString("%1,%2 vs %3,%4").arg(got.x()).arg(got.y()).arg(centre.x()).arg(centre.y())));
}

// A project needs "-" for absence because an empty path is a real outcome: "open" accepts with a
// project that is present but empty. Each accepted row has either a mode or a project, and a
// rejected one has neither.
void TestDialogs::start_outcome_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("mode");    // empty: no mode
    QTest::addColumn<QString>("project"); // "-": none chosen
    QTest::newRow("pipes") << "pipes" << int(QDialog::Accepted) << "pipes"
                           << "-";
    QTest::newRow("roof") << "roof" << int(QDialog::Accepted) << "roof"
                          << "-";
    QTest::newRow("Enter on the focused first button")
        << "enter" << int(QDialog::Accepted) << "pipes"
        << "-";
    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected) << ""
                            << "-";
    QTest::newRow("window closed") << "close" << int(QDialog::Rejected) << ""
                                   << "-";
    QTest::newRow("Открыть проект…") << "open" << int(QDialog::Accepted) << ""
                                     << "";
    QTest::newRow("Enter on a recent project") << "recent" << int(QDialog::Accepted) << ""
                                               << "/work/б/Второй.fervandix";
    QTest::newRow("click on a recent project") << "click" << int(QDialog::Accepted) << ""
                                               << "/work/б/Второй.fervandix";
}

void TestDialogs::start_outcome() {
    QFETCH(QString, action);
    QFETCH(QString, mode);
    QFETCH(QString, project);
    StartDialog dialog({"/work/а/Первый.fervandix", "/work/б/Второй.fervandix"});
    QVERIFY(!dialog.result_mode().has_value());
    QCOMPARE(dialog.recent_list->count(), 2);
    QCOMPARE(dialog.recent_list->item(0)->text(),
             QDir::toNativeSeparators(QString("Первый.fervandix — /work/а")));
    const int result = exec_with(dialog, [&dialog, action](QDialog& d) {
        if (action == "open") {
            dialog.btn_open->click();
        } else if (action == "recent") {
            dialog.recent_list->setFocus();
            // Picks the second entry, so a dialog that returned the first path regardless would
            // fail.
            dialog.recent_list->setCurrentRow(1);
            QTest::keyClick(dialog.recent_list, Qt::Key_Return);
        } else if (action == "click") {
            QListWidget* list = dialog.recent_list;
            // Item views take mouse events on their viewport, and visualItemRect() is in that
            // viewport's coordinates.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(1)).center());
        } else if (action == "pipes") {
            dialog.btn_pipes->click();
        } else if (action == "roof") {
            dialog.btn_roof->click();
        } else if (action == "enter") {
            QTest::keyClick(&d, Qt::Key_Return);
        } else if (action == "escape") {
            QTest::keyClick(&d, Qt::Key_Escape);
        } else {
            d.close();
        }
    });
    QTEST(result, "result");
    // Presence is compared first; the value is read only where the row expects one, so an empty
    // optional is not dereferenced.
    QCOMPARE(dialog.result_project().has_value(), project != "-");
    if (project != "-") {
        QCOMPARE(*dialog.result_project(), project);
    }
    QCOMPARE(dialog.result_mode().has_value(), !mode.isEmpty());
    if (!mode.isEmpty()) {
        const auto expected = mode == "roof" ? ui::WorkspaceMode::Roof : ui::WorkspaceMode::Pipes;
        QVERIFY(*dialog.result_mode() == expected);
    }
}

void TestDialogs::start_looks() {
    StartDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Выбор расчёта"));
    // Room for "Открыть проект…" below the choice; no list without recent projects.
    QCOMPARE(dialog.minimumSize(), QSize(800, 410));
    QCOMPARE(dialog.maximumSize(), QSize(800, 410));
    QCOMPARE(dialog.btn_open->text(), QString("Открыть проект…"));
    QVERIFY(dialog.recent_list == nullptr);
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        texts << label->text();
    }
    // The list also fixes the order in which the labels are found and includes one without text,
    // so adding or moving a label means changing it here.
    QCOMPARE(texts,
             QStringList({"ВАЛМО РУС", "Теплотехнический расчёт", "", "Выберите тип расчёта:"}));
    QCOMPARE(dialog.btn_pipes->text(), QString("Расчёт труб"));
    QCOMPARE(dialog.btn_roof->text(), QString("Расчёт кровли/водостоков/желобов"));
    QCOMPARE(dialog.styleSheet(), QString::fromUtf8(config::DIALOG_STYLESHEET.data(),
                                                    qsizetype(config::DIALOG_STYLESHEET.size())));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Alike, at least 320 wide, within the dialog's margins, and never narrower than the
    // caption needs.
    QCOMPARE(dialog.btn_pipes->width(), dialog.btn_roof->width());
    QVERIFY(dialog.btn_roof->width() >= 320);
    QVERIFY(dialog.btn_roof->width() >= dialog.btn_roof->sizeHint().width());
    QVERIFY(dialog.btn_pipes->x() >= 40);
    // right() is the last column inside the button, so 759 is the highest that passes. With the
    // left edge at 40 or more, that leaves at most 720 pixels for a caption.
    QVERIFY(dialog.btn_roof->geometry().right() < 800 - 40);
    QCOMPARE(colour_beside_text(dialog.btn_pipes), QColor("#880412"));
}

// Qt's own buttons and dialogs speak the program's language (runs last: it changes them for
// the rest of the process).
void TestDialogs::qt_texts_in_russian() {
    QMessageBox before;
    before.setStandardButtons(QMessageBox::Cancel);
    // Proves that the texts start out in English; otherwise the checks below could pass without
    // the call having done anything.
    QCOMPARE(before.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
    QVERIFY(fervandix::ui::install_qt_translations());
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel | QMessageBox::Save);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    QCOMPARE(box.button(QMessageBox::Save)->text(), QStringLiteral("Сохранить"));
}

// Supplies main() with a QApplication. The .moc include below is needed because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
