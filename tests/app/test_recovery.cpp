// The program in child processes of this test: one adds segments and is killed once its
// autosave is on disk, the next start offers what it left. The children's data folders are
// temporary (HOME and the XDG variables), never the user's.
#include "app/autosave.h"
#include "app/run_code.h"
#include "child_driver.h"
#include "project/project_file.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace child {

using child_driver::modal_titled;
using child_driver::say;
using child_driver::visible_workspace;

// --scenario add <pipes|roof> <name,name,...> [project file [edit]]
// --scenario recover <restore|remove|escape|none>
QString scenario;
QString mode;
QStringList names;
QString action;
bool edit = false;
std::vector<std::function<bool()>> steps;
std::size_t step = 0;

QAbstractButton* button(QWidget* in, const QString& text) {
    for (auto* b : in->findChildren<QAbstractButton*>()) {
        if (b->text() == text && b->isVisible() && b->isEnabled())
            return b;
    }
    return nullptr;
}

QStringList segment_names(QMainWindow* window) {
    QStringList out;
    if (auto* list = window->findChild<QListWidget*>()) {
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
    }
    return out;
}

bool accept_disclaimer() {
    if (QDialog* d = modal_titled(QStringLiteral("Предупреждение"))) {
        button(d, QStringLiteral("Я понимаю это"))->click();
        return true;
    }
    return false;
}

// Fills the name on the input page and goes through the pages to the calculation.
void add_segment(QMainWindow* window, const QString& name) {
    if (QAbstractButton* fresh = button(window, QStringLiteral("Новый")))
        fresh->click();
    // Inserted as a paste or a drop inserts, so that the field's own rules apply.
    for (auto* edit : window->findChildren<QLineEdit*>()) {
        if (edit->isVisible() && (edit->placeholderText().startsWith(QStringLiteral("Напр.")) ||
                                  edit->placeholderText().startsWith(QStringLiteral("Введите")))) {
            edit->clear();
            edit->insert(name);
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (QAbstractButton* done = button(window, QStringLiteral("Завершить и рассчитать"))) {
            done->click();
            return;
        }
        if (QAbstractButton* done = button(window, QStringLiteral("Рассчитать"))) {
            done->click();
            return;
        }
        if (QAbstractButton* next = button(window, QStringLiteral("Далее →")))
            next->click();
    }
}

QString without_time(QString row) {
    static const QRegularExpression time(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d"));
    return row.replace(time, QStringLiteral("TIME"));
}

void build_add(bool with_file) {
    steps.push_back(accept_disclaimer);
    if (!with_file) {
        steps.push_back([] {
            if (QDialog* d = modal_titled(QStringLiteral("Выбор расчёта"))) {
                button(d, mode == QLatin1String("roof")
                              ? QStringLiteral("Расчёт кровли/водостоков/желобов")
                              : QStringLiteral("Расчёт труб"))
                    ->click();
                return true;
            }
            return false;
        });
    }
    steps.push_back([] {
        QMainWindow* window = visible_workspace();
        if (window == nullptr || QApplication::activeModalWidget() != nullptr)
            return false;
        for (const QString& name : names)
            add_segment(window, name);
        say(QStringLiteral("added %1").arg(segment_names(window).join('|')));
        return true;
    });
    if (!edit)
        return;
    // Renames the first segment on its page, goes on to the next page (which writes the page into
    // the segment) and saves the project with the edit still under way. It waits for the test to
    // have read the first autosave (a file "go" in its working folder); otherwise both writes may
    // be over before the test looks.
    steps.push_back([] {
        if (!QFile::exists(QStringLiteral("go")))
            return false;
        QMainWindow* window = visible_workspace();
        window->findChild<QListWidget*>()->setCurrentRow(0);
        button(window, QStringLiteral("Редактировать"))->click();
        for (auto* field : window->findChildren<QLineEdit*>()) {
            if (field->isVisible() && field->placeholderText().startsWith(QStringLiteral("Напр.")))
                field->setText(QStringLiteral("Изменено"));
        }
        button(window, QStringLiteral("Далее →"))->click();
        for (QAction* a : window->findChildren<QAction*>()) {
            if (a->text() == QStringLiteral("Сохранить"))
                a->trigger();
        }
        say(QStringLiteral("saved %1").arg(window->isWindowModified() ? "unsaved" : "clean"));
        return true;
    });
    // Then it waits to be killed.
}

void build_recover() {
    steps.push_back(accept_disclaimer);
    // Whatever comes next, as often as it comes.
    steps.push_back([] {
        if (QDialog* box = modal_titled(QStringLiteral("Автосохранение"))) {
            const QString text = qobject_cast<QMessageBox*>(box)->text();
            say(QStringLiteral("damaged %1").arg(text.contains(QStringLiteral("повреждено-"))));
            box->accept();
            return false;
        }
        if (QDialog* d = modal_titled(QStringLiteral("Восстановление проекта"))) {
            auto* list = d->findChild<QListWidget*>();
            for (int i = 0; i < list->count(); ++i)
                say(QStringLiteral("row %1").arg(without_time(list->item(i)->text())));
            if (action == QLatin1String("restore")) {
                button(d, QStringLiteral("Восстановить"))->click();
            } else if (action == QLatin1String("remove")) {
                // "Удалить" asks first. The driver's own timer does not fire while this step
                // waits for the answer, so a timer of its own answers "Да".
                auto* answer = new QTimer(d);
                QObject::connect(answer, &QTimer::timeout, answer, [answer] {
                    auto* box = qobject_cast<QMessageBox*>(
                        modal_titled(QStringLiteral("Удаление автосохранения")));
                    if (box == nullptr)
                        return;
                    answer->stop();
                    say(QStringLiteral("asked %1").arg(box->defaultButton()->text()));
                    for (QAbstractButton* b : box->buttons()) {
                        if (b->text() == QStringLiteral("Да"))
                            b->click();
                    }
                });
                answer->start(20);
                button(d, QStringLiteral("Удалить"))->click();
                if (d->isVisible()) {
                    say(QStringLiteral("left %1").arg(list->count()));
                    d->reject();
                }
            } else {
                QTest::keyClick(d, Qt::Key_Escape);
            }
            return false;
        }
        if (QDialog* d = modal_titled(QStringLiteral("Выбор расчёта"))) {
            say(QStringLiteral("start"));
            d->close();
            return true;
        }
        if (QMainWindow* window = visible_workspace()) {
            const QString title = window->windowTitle();
            say(QStringLiteral("workspace %1 %2 «%3» %4")
                    .arg(QString::fromLatin1(window->metaObject()->className()),
                         segment_names(window).join('|'), title.left(title.indexOf("[*]")),
                         window->isWindowModified() ? QStringLiteral("unsaved")
                                                    : QStringLiteral("saved")));
            QCoreApplication::exit(7);
            return true;
        }
        return false;
    });
}

void tick() {
    if (step < steps.size() && steps[step]())
        ++step;
}

void start_driver() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, &tick);
    timer->start(20);
}

} // namespace child

namespace {

struct Home {
    QTemporaryDir dir;
    QString data() const { return dir.path() + "/data"; }

    std::unique_ptr<QProcess> start(const QStringList& args) const {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.path());
        env.insert("XDG_DATA_HOME", data());
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("XDG_CACHE_HOME", dir.path() + "/cache");
        p->setProcessEnvironment(env);
        // No logo there: no splash to wait for.
        p->setWorkingDirectory(dir.path());
        p->start(QCoreApplication::applicationFilePath(), QStringList{"--scenario"} + args);
        return p;
    }

    // The autosaves of the children, damaged ones set aside included.
    QStringList files(const QString& pattern = "*.autosave") const {
        QStringList out;
        QDirIterator it(data(), {pattern}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    }
};

// Reads the child's output up to a line that starts with `prefix`; that line, or empty.
QString wait_line(QProcess& p, const QString& prefix, QString& seen) {
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        for (const QString& line : seen.split('\n')) {
            if (line.startsWith(prefix))
                return line;
        }
        if (p.state() == QProcess::NotRunning)
            break;
        p.waitForReadyRead(100);
        seen += QString::fromUtf8(p.readAllStandardOutput());
    }
    return {};
}

// The segment names in an autosave, or nothing while it cannot be read.
QStringList names_in(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const fervandix::app::AutosaveReading r =
        fervandix::app::read_autosave_text(bytes.toStdString());
    QStringList out;
    for (const auto& s : r.project.pipes)
        out << QString::fromStdString(s.name);
    for (const auto& s : r.project.roofs)
        out << QString::fromStdString(s.name);
    return out;
}

// Waits until some autosave holds exactly `names`; its path, or empty.
QString wait_autosave(const Home& home, const QStringList& names) {
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        for (const QString& file : home.files()) {
            if (names_in(file) == names)
                return file;
        }
        QTest::qWait(20);
    }
    return {};
}

void kill(QProcess& p) {
    p.kill();
    p.waitForFinished(5000);
}

// Runs a child to its end (bounded); its output lines.
QStringList run_to_end(QProcess& p, int& status) {
    const bool finished = p.waitForFinished(30000);
    if (!finished)
        kill(p);
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    status = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return lines;
}

// Adds segments in a child and kills it once they are all in its autosave.
QString add_and_kill(const Home& home, const QStringList& args, const QStringList& names) {
    auto p = home.start(QStringList{"add"} + args);
    QString seen;
    const QString added = wait_line(*p, "added ", seen);
    const QString file = added.isEmpty() ? QString() : wait_autosave(home, names);
    kill(*p);
    return added.isEmpty() ? QStringLiteral("no 'added' line; the child printed:\n") + seen : file;
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
  private slots:
    void killed_then_offered_data();
    void killed_then_offered();
    void two_instances_keep_their_own();
    void damaged_autosave_is_set_aside();
    void edit_under_way_is_not_autosaved();
    void names_with_control_characters_recover_data();
    void names_with_control_characters_recover();
};

void TestRecovery::killed_then_offered_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("left");
    QTest::newRow("pipes restored")
        << "pipes"
        << "restore"
        << QStringList{"row Без названия — TIME — 3 участка",
                       "workspace fervandix::ui::MainWindow Подача|Обратка|Дренаж «Без названия» "
                       "unsaved"}
        << 7 << 0;
    QTest::newRow("roof restored")
        << "roof"
        << "restore"
        << QStringList{"row Без названия — TIME — 3 участка",
                       "workspace fervandix::ui::RoofMainWindow Подача|Обратка|Дренаж «Без "
                       "названия» unsaved"}
        << 7 << 0;
    QTest::newRow("removed") << "pipes"
                             << "remove"
                             << QStringList{"row Без названия — TIME — 3 участка", "asked Нет",
                                            "start"}
                             << 0 << 0;
    QTest::newRow("escape keeps it")
        << "roof"
        << "escape" << QStringList{"row Без названия — TIME — 3 участка", "start"} << 0 << 1;
}

void TestRecovery::killed_then_offered() {
    QFETCH(QString, mode);
    QFETCH(QString, action);
    Home home;
    const QStringList names{"Подача", "Обратка", "Дренаж"};
    const QString file = add_and_kill(home, {mode, names.join(',')}, names);
    QVERIFY2(file.endsWith(".autosave"), qPrintable(file));

    auto p = home.start({"recover", action});
    int status = 0;
    QTEST(run_to_end(*p, status), "lines");
    QTEST(status, "status");
    // A clean exit removes the restored autosave; Escape keeps it for the next start.
    QTEST(int(home.files().size()), "left");
    if (action == "escape") {
        auto again = home.start({"recover", "none"});
        QCOMPARE(run_to_end(*again, status),
                 (QStringList{"row Без названия — TIME — 3 участка", "start"}));
    }
}

void TestRecovery::two_instances_keep_their_own() {
    Home home;
    QTemporaryDir projects;
    // The second one edits a saved project: the autosave keeps its file.
    const QString saved = projects.path() + "/Цех 5.fervandix";
    {
        QFile f(saved);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": "fervandix-project", "version": 1, "pipes": [{"name": "Старая"}]})");
    }
    auto first = home.start({"add", "pipes", "А1,А2"});
    QString seen_first;
    QVERIFY2(!wait_line(*first, "added ", seen_first).isEmpty(), qPrintable(seen_first));
    QVERIFY(!wait_autosave(home, {"А1", "А2"}).isEmpty());
    // Started while the first runs: it is not offered the first one's autosave.
    auto second = home.start({"add", "pipes", "Б1", saved});
    QString seen_second;
    QCOMPARE(wait_line(*second, "added ", seen_second), QString("added Старая|Б1"));
    QVERIFY(!wait_autosave(home, {"Старая", "Б1"}).isEmpty());
    QCOMPARE(home.files().size(), 2);
    QVERIFY(!seen_second.contains("row "));
    // Both still hold what they wrote.
    QVERIFY(!wait_autosave(home, {"А1", "А2"}).isEmpty());
    kill(*first);
    kill(*second);

    auto p = home.start({"recover", "restore"});
    int status = 0;
    QCOMPARE(run_to_end(*p, status),
             (QStringList{"row Цех 5 — TIME — 2 участка", "row Без названия — TIME — 2 участка",
                          "workspace fervandix::ui::MainWindow Старая|Б1 «Цех 5» unsaved"}));
    QCOMPARE(status, 7);
    QCOMPARE(home.files().size(), 1);
    QCOMPARE(names_in(home.files().front()), (QStringList{"А1", "А2"}));
}

void TestRecovery::damaged_autosave_is_set_aside() {
    Home home;
    const QStringList names{"Один", "Два"};
    const QString file = add_and_kill(home, {"pipes", names.join(',')}, names);
    QVERIFY2(file.endsWith(".autosave"), qPrintable(file));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 2));
    }
    int status = 0;
    auto p = home.start({"recover", "none"});
    QCOMPARE(run_to_end(*p, status), (QStringList{"damaged 1", "start"}));
    QCOMPARE(status, 0);
    const QStringList kept = home.files("повреждено-*.autosave");
    QCOMPARE(kept.size(), 1);
    QVERIFY(!QFile::exists(file));
    // Reported once.
    auto again = home.start({"recover", "none"});
    QCOMPARE(run_to_end(*again, status), QStringList{"start"});
    QCOMPARE(home.files("повреждено-*.autosave"), kept);
}

void TestRecovery::edit_under_way_is_not_autosaved() {
    Home home;
    QTemporaryDir projects;
    const QString saved = projects.path() + "/Цех.fervandix";
    {
        QFile f(saved);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"pipes": [{"name": "Старая"}]})");
    }
    auto p = home.start({"add", "pipes", "Новая", saved, "edit"});
    QString seen;
    QVERIFY2(!wait_line(*p, "added ", seen).isEmpty(), qPrintable(seen));
    const QString file = wait_autosave(home, {"Старая", "Новая"});
    QVERIFY(!file.isEmpty());
    QVERIFY(QFile(home.dir.path() + "/go").open(QIODevice::WriteOnly));
    // The draft of an edit under way is no part of the project: the save writes the project
    // without it, nothing of the project is left unsaved, and the autosave goes with it.
    QCOMPARE(wait_line(*p, "saved ", seen), QString("saved clean"));
    QDeadlineTimer deadline(20000);
    while (QFile::exists(file) && !deadline.hasExpired())
        QTest::qWait(20);
    QVERIFY(!QFile::exists(file));
    const auto reading = fervandix::project::open_project_file(saved.toStdString());
    QVERIFY(reading.errors.empty());
    QStringList names;
    for (const auto& segment : reading.project.pipes)
        names << QString::fromStdString(segment.name);
    QCOMPARE(names, (QStringList{"Старая", "Новая"}));
    kill(*p);
}

void TestRecovery::names_with_control_characters_recover_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("window");
    QTest::newRow("pipes") << "pipes"
                           << "MainWindow";
    QTest::newRow("roof") << "roof"
                          << "RoofMainWindow";
}

// Names pasted with control characters (a spreadsheet cell, a copied line) are autosaved in a
// form the reader takes: the next start offers them instead of setting the file aside.
void TestRecovery::names_with_control_characters_recover() {
    QFETCH(QString, mode);
    QFETCH(QString, window);
    Home home;
    const QStringList typed{QStringLiteral("Линия 7\tподача"), QStringLiteral("Ввод\r\nцеха\x07"),
                            QStringLiteral("Узел\x1b\x7f") + QChar(0x85) + QChar(0x9f) + "3"};
    const QStringList names{"Линия 7 подача", "Ввод цеха", "Узел 3"};
    const QString file = add_and_kill(home, {mode, typed.join(',')}, names);
    QVERIFY2(file.endsWith(".autosave"), qPrintable(file));

    auto p = home.start({"recover", "restore"});
    int status = 0;
    QCOMPARE(run_to_end(*p, status),
             (QStringList{"row Без названия — TIME — 3 участка",
                          "workspace fervandix::ui::" + window + " " + names.join('|') +
                              " «Без названия» unsaved"}));
    QCOMPARE(status, 7);
    QVERIFY(home.files(QStringLiteral("повреждено-*.autosave")).isEmpty());
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--scenario") == 0) {
        child::scenario = QString::fromUtf8(argv[2]);
        std::vector<char*> forwarded{argv[0]};
        if (child::scenario == QLatin1String("add") && argc >= 5) {
            child::mode = QString::fromUtf8(argv[3]);
            child::names = QString::fromUtf8(argv[4]).split(',');
            const bool with_file = argc >= 6;
            if (with_file)
                forwarded.push_back(argv[5]);
            child::edit = argc >= 7 && std::strcmp(argv[6], "edit") == 0;
            child::build_add(with_file);
        } else if (child::scenario == QLatin1String("recover") && argc >= 4) {
            child::action = QString::fromUtf8(argv[3]);
            child::build_recover();
        }
        forwarded.push_back(nullptr);
        qAddPreRoutine(child::start_driver);
        return run_code(static_cast<int>(forwarded.size()) - 1, forwarded.data());
    }
    QCoreApplication app(argc, argv);
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_recovery.moc"
