// The real boxes and dialogs behind the prompts interface, each opened and answered once under
// the offscreen platform, as a user would answer it. Everything else answers through the fake.

#include "exporters/prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using fervandix::exporters::Prompts;
using fervandix::exporters::QtPrompts;

namespace {

// Calls `act` on the visible top-level `T` once one shows, from the event loop of its modal
// run; `act` returns false to be called again on the next round (a dialog still filling itself).
template <class T> void when_shown(std::function<bool(T*)> act) {
    // Each round schedules the next with its own copy of `act`: nothing refers to itself, so
    // nothing is left over once the box was answered.
    QTimer::singleShot(20, [act] {
        // The list also holds hidden windows and, in notices(), the plain owner widget; the cast
        // and the visibility test pass over them, so `act` meets only a `T` that is on screen.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(widget); found != nullptr && found->isVisible()) {
                // True ends the chain for good, since no further round is scheduled. False leaves
                // the loop by the break and reaches the rescheduling below.
                if (act(found))
                    return;
                break;
            }
        }
        // The callbacks hold references to a test's locals, so `act` has to return true while the
        // prompt's modal run still lasts, before that test function can return.
        when_shown<T>(act);
    });
}

// Values copied out of a box while it is open. The checks run after the prompt has returned, so
// nothing here may point into the box.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString default_button;
    QString escape_button;
};

SeenBox seen(QMessageBox* box) {
    // The values follow the order of the fields in SeenBox; the last three start empty and are
    // filled below.
    SeenBox out{box->windowTitle(), box->text(), box->icon(), {}, {}, {}};
    for (QAbstractButton* button : box->buttons())
        out.buttons << button->text();
    // The order of buttons in a box depends on the platform's layout, so the texts are sorted to
    // give one order to compare with.
    out.buttons.sort();
    // Without a default button the text stays empty, and the same holds for the escape button
    // below.
    if (box->defaultButton() != nullptr)
        out.default_button = box->defaultButton()->text();
    if (box->escapeButton() != nullptr)
        out.escape_button = box->escapeButton()->text();
    return out;
}

// Types `path` into a file dialog's name field and accepts once the dialog has taken it; false
// while it has not yet.
bool choose_in(QFileDialog* dialog, const QString& path, bool& typed) {
    // `typed` belongs to the caller and outlives the rounds: the first round enters the path and
    // returns false, a later one finds it selected and accepts. value(0) gives an empty string
    // when nothing is selected yet.
    if (typed && dialog->selectedFiles().value(0) == path) {
        // QFileDialog declares accept() protected while QDialog has it public, so the call goes
        // through the base class and still lands in the file dialog's override.
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, virtually
        return true;
    }
    // Qt's own file dialog gives its name field this object name. Where no such child is found,
    // the path is selected through the dialog's interface instead.
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
        name->setText(path);
    else
        dialog->selectFile(path);
    typed = true;
    return false;
}

} // namespace

// QtTest runs each private slot as a test and takes the rows for it from the slot of the same name
// ending in _data, so the names of such a pair must change together.
class TestPrompts : public QObject {
    Q_OBJECT
  private slots:
    void notices_data();
    void notices();
    void question_data();
    void question();
    void open_file();
    void save_file_data();
    void save_file();
    void folder();
};

void TestPrompts::notices_data() {
    // The kind picks the method that notices() calls; the icon is what the box must then show,
    // passed and compared as an int.
    QTest::addColumn<int>("kind"); // 0 information, 1 warning, 2 critical
    QTest::addColumn<int>("icon");
    QTest::newRow("information") << 0 << int(QMessageBox::Information);
    QTest::newRow("warning") << 1 << int(QMessageBox::Warning);
    QTest::newRow("critical") << 2 << int(QMessageBox::Critical);
}

void TestPrompts::notices() {
    QFETCH(int, kind);
    QFETCH(int, icon);
    QWidget owner;
    QtPrompts prompts;
    SeenBox box;
    QWidget* parent = nullptr;
    // Armed before the prompt is called, because that call blocks in its own event loop until the
    // box is answered.
    when_shown<QMessageBox>([&](QMessageBox* shown) {
        box = seen(shown);
        // The parent is read here, while the box is certain to exist; only the pointer is compared
        // later.
        parent = shown->parentWidget();
        // The lookup returns null unless the box has the standard Ok button, so a notice must
        // offer exactly that one.
        shown->button(QMessageBox::Ok)->click();
        return true;
    });
    const QString title = QStringLiteral("Заголовок");
    const QString text = QStringLiteral("Текст сообщения");
    if (kind == 0)
        prompts.information(&owner, title, text);
    else if (kind == 1)
        prompts.warning(&owner, title, text);
    else
        prompts.critical(&owner, title, text);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.buttons.size(), 1);
    QCOMPARE(parent, &owner);
}

void TestPrompts::question_data() {
    QTest::addColumn<QString>("press"); // a button's text, "Escape" or "Enter"
    // The answer is the position in the list of buttons passed to ask(): 0 saves, 1 does not save,
    // 2 cancels.
    QTest::addColumn<int>("answer");
    QTest::newRow("the second button") << "Не сохранять" << 1;
    QTest::newRow("the first button") << "Сохранить" << 0;
    QTest::newRow("Escape") << "Escape" << 2;
    QTest::newRow("Enter") << "Enter" << 0;
}

void TestPrompts::question() {
    QFETCH(QString, press);
    QtPrompts prompts;
    SeenBox box;
    when_shown<QMessageBox>([&](QMessageBox* shown) {
        box = seen(shown);
        if (press == "Escape") {
            // Keys go to the box itself, not to a button, so it is the box that has to map Escape
            // to the cancelling button and Return to the default one.
            QTest::keyClick(shown, Qt::Key_Escape);
        } else if (press == "Enter") {
            QTest::keyClick(shown, Qt::Key_Return);
        } else {
            // The row's text must equal a button's text exactly: if none matches, nothing is
            // pressed, and this callback is not run again.
            for (QAbstractButton* button : shown->buttons())
                if (button->text() == press)
                    button->click();
        }
        return true;
    });
    // The closing 0 and 2 are positions in the button list: the default, pressed by Enter, and the
    // one Escape stands for. The "Enter" row therefore expects 0 and the "Escape" row 2.
    const int answer =
        prompts.ask(nullptr, {Prompts::Icon::Question,
                              QStringLiteral("Сохранение проекта"),
                              QStringLiteral("Сохранить изменения?"),
                              {{QStringLiteral("Сохранить"), Prompts::Role::Accept},
                               {QStringLiteral("Не сохранять"), Prompts::Role::Destructive},
                               {QStringLiteral("Отмена"), Prompts::Role::Reject}},
                              0,
                              2});
    QTEST(answer, "answer");
    QCOMPARE(box.title, QStringLiteral("Сохранение проекта"));
    QCOMPARE(box.text, QStringLiteral("Сохранить изменения?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    // Alphabetical order, as seen() sorts the texts, and not the order in which they were passed.
    QCOMPARE(box.buttons, QStringList({"Не сохранять", "Отмена", "Сохранить"}));
    QCOMPARE(box.default_button, QStringLiteral("Сохранить"));
    QCOMPARE(box.escape_button, QStringLiteral("Отмена"));
}

void TestPrompts::open_file() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Цех.fervandix");
    {
        // Creates an empty file and closes it at the end of the block, so that the dialog finds an
        // existing file to open.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QtPrompts prompts;
    QString title;
    QString folder;
    QStringList filters;
    bool typed = false;
    // Title, folder and filters are noted again on each round, before choose_in() types or accepts
    // anything in that round.
    when_shown<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        return choose_in(dialog, path, typed);
    });
    const QString chosen = prompts.open_file(nullptr, QStringLiteral("Открыть проект"), dir.path(),
                                             QStringLiteral("Проект (*.fervandix)"));
    QCOMPARE(chosen, path);
    QCOMPARE(title, QStringLiteral("Открыть проект"));
    // Both sides are absolute paths made by QDir, so a difference in spelling alone does not fail
    // the check.
    QCOMPARE(folder, QDir(dir.path()).absolutePath());
    QCOMPARE(filters, QStringList{"Проект (*.fervandix)"});
}

void TestPrompts::save_file_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // With the suffix given, the bare name gains it; an empty suffix leaves the name alone, and a
    // name that already ends in it does not get it twice.
    QTest::newRow("suffix appended") << "fervandix"
                                     << "Склад"
                                     << "Склад.fervandix";
    QTest::newRow("no suffix") << ""
                               << "Склад"
                               << "Склад";
    QTest::newRow("extension typed") << "fervandix"
                                     << "Склад.fervandix"
                                     << "Склад.fervandix";
}

// The dialog opens in the proposal's folder with its name, and appends the suffix it is given
// to a name typed without one.
void TestPrompts::save_file() {
    QFETCH(QString, suffix);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    QtPrompts prompts;
    QString proposed;
    QString folder;
    bool entered = false;
    when_shown<QFileDialog>([&](QFileDialog* dialog) {
        // The proposal can be read only on the first round, since the name typed below overwrites
        // it in the same field.
        if (!entered) {
            proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
            folder = dialog->directory().absolutePath();
        }
        // choose_in() does not fit here: the selected path may carry an appended suffix and so
        // differ from the typed text. One round after typing with something selected is enough.
        if (entered && !dialog->selectedFiles().isEmpty()) {
            static_cast<QDialog*>(dialog)->accept();
            return true;
        }
        // Only a bare name is typed, so the result also shows that it is resolved against the
        // proposal's folder.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
        entered = true;
        return false;
    });
    // The temporary folder is empty, so no name is taken and no question about overwriting opens
    // with nobody to answer it.
    const QString chosen = prompts.save_file(nullptr, QStringLiteral("Сохранить проект"),
                                             dir.filePath("Предложение.fervandix"),
                                             QStringLiteral("Проект (*.fervandix)"), suffix);
    QCOMPARE(proposed, QStringLiteral("Предложение.fervandix"));
    QCOMPARE(folder, QDir(dir.path()).absolutePath());
    QCOMPARE(chosen, dir.filePath(saved));
}

void TestPrompts::folder() {
    QTemporaryDir dir;
    // The folder has to exist before the dialog can select it.
    QVERIFY(QDir(dir.path()).mkdir("Выбранная"));
    const QString wanted = dir.filePath("Выбранная");
    QtPrompts prompts;
    QString title;
    bool directories = false;
    bool typed = false;
    when_shown<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        // Tells a dialog that picks folders from one that picks files, which the returned path
        // alone would not show.
        directories = dialog->fileMode() == QFileDialog::Directory;
        return choose_in(dialog, wanted, typed);
    });
    const QString chosen = prompts.folder(nullptr, QStringLiteral("Выберите папку"), dir.path());
    // Compared through QDir, so that a trailing slash makes no difference.
    QCOMPARE(QDir(chosen).absolutePath(), QDir(wanted).absolutePath());
    QCOMPARE(title, QStringLiteral("Выберите папку"));
    QVERIFY(directories);
}

// Expands to a main() that builds the application object the widgets need and then runs the slots
// above.
QTEST_MAIN(TestPrompts)
#include "test_prompts.moc"
