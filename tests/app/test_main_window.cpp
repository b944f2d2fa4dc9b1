#include "box_answerer.h"
#include "fake_export_ui.h"

#include "documents/file_names.h"
#include "ui/main_window.h"
#include "ui/pages.h"
#include "ui/result_panel.h"
#include "ui/segment_list.h"
#include "ui/ttr_table.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using fervandix::models::CalcResult;
using fervandix::models::Calculated;
using fervandix::models::Segment;
using fervandix::ui::MainWindow;

namespace {

struct Workspace {
    std::shared_ptr<FakeExportUi> ui = std::make_shared<FakeExportUi>();
    MainWindow w{nullptr, ui};
    Workspace() {
        w.docx_exporter->set_assets_dir(FERVANDIX_ASSETS);
        w.excel_exporter->set_assets_dir(FERVANDIX_ASSETS);
    }
};

// Fills the three pages from the first one and presses "Далее →" three times.
void add_via_pages(MainWindow& w, const QString& name, double length_mm = 20000.0) {
    if (w.stack->currentIndex() != 0)
        w.btn_sizes->click();
    w.page_sizes->name->setText(name);
    w.page_sizes->length_mm->setValue(length_mm);
    for (int i = 0; i < 3; ++i)
        w.btn_nav_next->click();
}

QStringList list_names(const MainWindow& w) {
    QStringList names;
    for (int i = 0; i < w.segment_list->list_widget->count(); ++i)
        names << w.segment_list->list_widget->item(i)->text();
    return names;
}

int selected_table_segment(const MainWindow& w) {
    const auto rows = w.ttr_table->table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    return w.ttr_table->row_to_segment.at(static_cast<std::size_t>(rows.first().row()));
}

QString panel_title(const MainWindow& w) {
    return w.result_panel->title();
}

Calculated<CalcResult> refuse(const Segment&) {
    return {std::nullopt, "расчёт невозможен при таких значениях"};
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void fresh_window();
    void invalid_pages_warn_data();
    void invalid_pages_warn();
    void add_shows_result_and_prepares_next_data();
    void add_shows_result_and_prepares_next();
    void duplicate_names_refused();
    void edit_cancel_restores_or_keeps_editing();
    void edit_writes_only_pages_left_by_navigation();
    void edit_back_writes_only_a_valid_page();
    void delete_segments_data();
    void delete_segments();
    void table_and_list_follow_each_other();
    void back_to_result_focuses_name();
    void back_to_start_and_centring();
    void export_choice_data();
    void export_choice();
    void single_export_remembers_folder();
    void questionnaires_into_folder();
    void refused_calculation_is_reported();
    void uninsulated_segment_shows_no_heat_loss();
    void all_segment_exports_name_the_left_out_data();
    void all_segment_exports_name_the_left_out();
};

void TestMainWindow::fresh_window() {
    Workspace ws;
    MainWindow& w = ws.w;
    QCOMPARE(w.windowTitle(), QString("ВАЛМО РУС - Теплотехнический расчет"));
    QCOMPARE(w.stack->currentIndex(), 0);
    QVERIFY(w.btn_sizes->isChecked());
    QVERIFY(!w.btn_result->isEnabled());
    QVERIFY(!w.btn_nav_back->isHidden());
    QVERIFY(!w.btn_nav_next->isHidden());
    QVERIFY(w.btn_save_changes->isHidden());
    w.btn_nav_back->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    w.btn_nav_next->click();
    w.btn_nav_next->click();
    QCOMPARE(w.btn_nav_next->text(), QString("Завершить и рассчитать"));
    QCOMPARE(w.btn_nav_back->text(), QString("← Назад"));
    // The result tab is disabled without segments.
    w.btn_result->click();
    QCOMPARE(w.stack->currentIndex(), 2);
}

void TestMainWindow::invalid_pages_warn_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<double>("env_min");
    QTest::addColumn<QString>("text");
    const QString full = "Проверьте температурные параметры:\n1. Требуемая температура продукта не "
                         "должна превышать максимально допустимую\n2. Минимальная температура "
                         "окружающей среды должна быть ≤ максимальной";
    QTest::newRow("required above the product maximum") << false << -30.0 << full;
    QTest::newRow("ambient minimum above the maximum") << false << 40.0 << full;
    QTest::newRow("saving an edit") << true << 40.0 << "Проверьте температурные параметры";
}

// The sizes page cannot be given a size of 0 (its fields start above 0), so only the
// temperature page is refused through the widgets.
void TestMainWindow::invalid_pages_warn() {
    QFETCH(bool, editing);
    QFETCH(double, env_min);
    Workspace ws;
    MainWindow& w = ws.w;
    if (editing) {
        add_via_pages(w, "A");
        w.segment_list->btn_edit->click();
    }
    w.btn_nav_next->click();
    QCOMPARE(w.stack->currentIndex(), 1);
    if (env_min > 0) {
        w.page_temp->env_min_c->setValue(env_min);
    } else {
        w.page_temp->req_temp_c->setValue(90.0);
        w.page_temp->prod_max_c->setValue(60.0);
    }
    BoxAnswerer boxes({"OK"});
    (editing ? w.btn_save_changes : w.btn_nav_next)->click();
    QCOMPARE(boxes.titles(), QString("Ошибка"));
    QTEST(boxes.boxes[0].text, "text");
    QCOMPARE(w.stack->currentIndex(), 1);
    QCOMPARE(w._is_editing, editing);
}

void TestMainWindow::add_shows_result_and_prepares_next_data() {
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("empty name") << ""
                                << "Участок 1"
                                << "Участок 2";
    QTest::newRow("own name") << "  Линия "
                              << "Линия"
                              << "Линия 2";
    QTest::newRow("numbered name") << "Линия 7"
                                   << "Линия 7"
                                   << "Линия 8";
}

void TestMainWindow::add_shows_result_and_prepares_next() {
    QFETCH(QString, entered);
    Workspace ws;
    MainWindow& w = ws.w;
    w.page_sizes->name->setText(entered);
    w.page_sizes->diameter_mm->setValue(80.0);
    w.page_sizes->ins_material->setCurrentIndex(1);
    w.btn_nav_next->click();
    w.page_temp->req_temp_c->setValue(35.0);
    w.btn_nav_next->click();
    w.page_extra->valves_spin->setValue(2);
    w.btn_nav_next->click();

    QCOMPARE(w.segments.size(), std::size_t(1));
    QTEST(QString::fromStdString(w.segments[0].name), "stored");
    QCOMPARE(w.segments[0].diameter_mm, 80.0);
    QCOMPARE(w.segments[0].t_req, 35.0);
    QCOMPARE(w.segments[0].valves, 2.0);
    // The result page shows the new segment, selected in the list and in the table.
    QCOMPARE(w.stack->currentIndex(), 3);
    QVERIFY(w.btn_result->isChecked());
    QVERIFY(w.btn_result->isEnabled());
    QCOMPARE(w.segment_list->current_index(), 0);
    QCOMPARE(selected_table_segment(w), 0);
    QVERIFY(panel_title(w).endsWith(QString::fromStdString(w.segments[0].name)));
    QCOMPARE(w.btn_nav_back->text(), QString("← Назад к размерам"));
    QVERIFY(w.btn_nav_next->isHidden());

    // The next segment starts from fresh sizes and extras, the temperatures stay.
    QTEST(w.page_sizes->name->text(), "proposed");
    QCOMPARE(w.page_sizes->diameter_mm->value(), 50.0);
    QCOMPARE(w.page_sizes->ins_material->currentIndex(), 0);
    QCOMPARE(w.page_sizes->ins_lambda->value(), 0.05);
    QCOMPARE(w.page_extra->valves_spin->value(), 0);
    QCOMPARE(w.page_temp->req_temp_c->value(), 35.0);

    // A second segment is shown and selected in its turn.
    add_via_pages(w, w.page_sizes->name->text(), 400000.0);
    QCOMPARE(w.segments.size(), std::size_t(2));
    QCOMPARE(w.segment_list->current_index(), 1);
    QCOMPARE(selected_table_segment(w), 1);
}

void TestMainWindow::duplicate_names_refused() {
    Workspace ws;
    MainWindow& w = ws.w;
    add_via_pages(w, "Подача");
    add_via_pages(w, "Обратка");
    {
        BoxAnswerer boxes({"OK"});
        add_via_pages(w, "  подача ");
        QCOMPARE(boxes.boxes.size(), std::size_t(1));
        QCOMPARE(boxes.boxes[0].title, QString("Дубликат названия"));
        QCOMPARE(boxes.boxes[0].text, QString("Участок с названием «подача» уже существует."));
        QCOMPARE(w.segments.size(), std::size_t(2));
        QCOMPARE(w.stack->currentIndex(), 2);
    }

    // Renaming the second segment to the first one's name is refused; edit mode goes on.
    w.segment_list->list_widget->setCurrentRow(1);
    w.segment_list->btn_edit->click();
    QVERIFY(w._is_editing);
    w.page_sizes->name->setText("ПОДАЧА");
    {
        BoxAnswerer boxes({"OK"});
        w.btn_save_changes->click();
        QCOMPARE(boxes.titles(), QString("Дубликат названия"));
        QCOMPARE(boxes.boxes[0].text, QString("Участок с названием «ПОДАЧА» уже существует."));
    }
    QVERIFY(w._is_editing);
    QCOMPARE(w.segments[1].name, std::string("Обратка"));

    // Its own name in other letter case is no conflict.
    w.page_sizes->name->setText("ОБРАТКА");
    {
        BoxAnswerer boxes({"OK"});
        w.btn_save_changes->click();
        QCOMPARE(boxes.titles(), QString("Успех"));
        QCOMPARE(boxes.boxes[0].text, QString("Участок «ОБРАТКА» успешно обновлён"));
    }
    QVERIFY(!w._is_editing);
    QCOMPARE(list_names(w), QStringList({"Подача", "ОБРАТКА"}));
    QCOMPARE(w.segment_list->current_index(), 1);
    QCOMPARE(w.stack->currentIndex(), 3);

    // A name cleared while editing keeps the segment's name; blanks around a new one are dropped,
    // also when the page is left through "Далее →" before saving.
    w.segment_list->btn_edit->click();
    w.page_sizes->name->setText("   ");
    {
        BoxAnswerer kept({"OK"});
        w.btn_save_changes->click();
        QCOMPARE(kept.titles(), QString("Успех"));
        QCOMPARE(kept.boxes[0].text, QString("Участок «ОБРАТКА» успешно обновлён"));
    }
    QCOMPARE(w.segments[1].name, std::string("ОБРАТКА"));
    w.segment_list->btn_edit->click();
    w.page_sizes->name->setText("  Обратка 2 ");
    w.btn_nav_next->click();
    BoxAnswerer trimmed({"OK"});
    w.btn_save_changes->click();
    QCOMPARE(w.segments[1].name, std::string("Обратка 2"));
}

void TestMainWindow::edit_cancel_restores_or_keeps_editing() {
    Workspace ws;
    MainWindow& w = ws.w;
    add_via_pages(w, "A");
    add_via_pages(w, "B");
    const Segment before = w.segments[0];
    w.segment_list->list_widget->setCurrentRow(0);
    w.segment_list->btn_edit->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    QCOMPARE(w.page_sizes->name->text(), QString("A"));
    QVERIFY(!w.btn_save_changes->isHidden());
    QVERIFY(!w.btn_cancel_changes->isHidden());
    w.btn_result->click();
    QCOMPARE(w.stack->currentIndex(), 0);

    w.page_sizes->diameter_mm->setValue(150.0);
    w.btn_nav_next->click();
    QCOMPARE(w.stack->currentIndex(), 1);
    QCOMPARE(w.segments[0].diameter_mm, 150.0); // written on leaving the page

    {
        BoxAnswerer boxes({"Нет"});
        w.btn_cancel_changes->click();
        QCOMPARE(boxes.titles(), QString("Отмена изменений"));
        QCOMPARE(boxes.boxes[0].text, QString("Вы действительно хотите отменить все изменения?"));
        QCOMPARE(boxes.boxes[0].buttons, QStringList({"Да", "Нет"}));
    }
    QVERIFY(w._is_editing);
    QCOMPARE(w.stack->currentIndex(), 1);

    BoxAnswerer boxes({"Да", "OK"});
    w.btn_cancel_changes->click();
    QCOMPARE(boxes.titles(), QString("Отмена изменений|Отмена"));
    QCOMPARE(boxes.boxes[1].text, QString("Изменения отменены"));
    QVERIFY(!w._is_editing);
    QVERIFY(w.segments[0] == before);
    QCOMPARE(w.stack->currentIndex(), 3);
    QVERIFY(w.btn_result->isEnabled());
    QVERIFY(w.btn_cancel_changes->isHidden());
}

void TestMainWindow::edit_writes_only_pages_left_by_navigation() {
    Workspace ws;
    MainWindow& w = ws.w;
    add_via_pages(w, "A");
    const double old_loss = w.get_cached_result(w.segments[0])->loss;
    w.segment_list->btn_edit->click();
    w.page_sizes->diameter_mm->setValue(150.0); // left through a tab: not written
    w.btn_temp->click();
    QCOMPARE(w.stack->currentIndex(), 1);
    w.page_temp->req_temp_c->setValue(40.0); // current page on saving: written
    BoxAnswerer boxes({"OK"});
    w.btn_save_changes->click();
    QCOMPARE(boxes.titles(), QString("Успех"));
    QCOMPARE(w.segments[0].diameter_mm, 50.0);
    QCOMPARE(w.segments[0].t_req, 40.0);
    // The table is rebuilt from the changed segment.
    const CalcResult& shown = w.ttr_table->segments_data.at(0).second;
    QCOMPARE(shown.seg_used.t_req, 40.0);
    QVERIFY(shown.loss != old_loss);
}

void TestMainWindow::edit_back_writes_only_a_valid_page() {
    Workspace ws;
    MainWindow& w = ws.w;
    add_via_pages(w, "A");
    const Segment before = w.segments[0];
    QSignalSpy changed(&w, &MainWindow::project_changed);
    w.segment_list->btn_edit->click();
    w.btn_nav_next->click();
    QCOMPARE(w.stack->currentIndex(), 1);
    // The required temperature above the product's maximum: the page may not be left.
    w.page_temp->req_temp_c->setValue(w.page_temp->prod_max_c->value() + 10.0);
    {
        BoxAnswerer boxes({"OK"});
        w.btn_nav_back->click();
        QCOMPARE(boxes.titles(), QString("Ошибка"));
    }
    QCOMPARE(w.stack->currentIndex(), 1);
    QVERIFY(w.segments[0] == before);
    // Put right, the page is written on going back.
    w.page_temp->req_temp_c->setValue(w.page_temp->prod_max_c->value() - 1.0);
    w.btn_nav_back->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    QCOMPARE(w.segments[0].t_req, w.page_temp->prod_max_c->value() - 1.0);
    QCOMPARE(changed.count(), 0); // nothing saved yet
}

void TestMainWindow::delete_segments_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("selected");
    QTest::newRow("middle") << 3 << 1 << QStringList{"Участок 1", "Участок 3"} << 1;
    QTest::newRow("last") << 3 << 2 << QStringList{"Участок 1", "Участок 2"} << 1;
    QTest::newRow("only") << 1 << 0 << QStringList{} << -1;
}

void TestMainWindow::delete_segments() {
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(QStringList, left);
    QFETCH(int, selected);
    Workspace ws;
    MainWindow& w = ws.w;
    for (int i = 0; i < count; ++i)
        add_via_pages(w, "");
    w.segment_list->list_widget->setCurrentRow(row);
    {
        // "Нет" keeps the segment and still drops the cached results.
        QVERIFY(w.get_cached_result(w.segments[0]).has_value());
        BoxAnswerer boxes({"Нет"});
        w.segment_list->btn_delete->click();
        QCOMPARE(boxes.titles(), QString("Удалить участок"));
        QCOMPARE(boxes.boxes[0].text, QString("Точно удалить «Участок %1»?").arg(row + 1));
        QCOMPARE(int(w.segments.size()), count);
        QVERIFY(w._calculation_cache.empty());
    }
    BoxAnswerer boxes({"Да"});
    w.segment_list->btn_delete->click();
    QCOMPARE(list_names(w), left);
    QCOMPARE(w.segment_list->current_index(), selected);
    if (left.isEmpty()) {
        QCOMPARE(w.stack->currentIndex(), 0);
        QCOMPARE(w.page_sizes->name->text(), QString("Участок 1"));
        QVERIFY(!w.btn_result->isEnabled());
        QCOMPARE(w.ttr_table->table->rowCount(), 0);
    } else {
        QCOMPARE(selected_table_segment(w), selected);
        QVERIFY(panel_title(w).endsWith(left[selected]));
    }
}

void TestMainWindow::table_and_list_follow_each_other() {
    Workspace ws;
    MainWindow& w = ws.w;
    add_via_pages(w, "A");
    add_via_pages(w, "B", 400000.0); // several sections: several table rows
    add_via_pages(w, "C");
    const auto& map = w.ttr_table->row_to_segment;
    const int c_row = int(std::find(map.begin(), map.end(), 2) - map.begin());
    QVERIFY(c_row > 2);
    w.ttr_table->table->selectRow(0);
    QCOMPARE(w.segment_list->current_index(), 0);
    w.ttr_table->table->selectRow(c_row);
    QCOMPARE(w.segment_list->current_index(), 2);
    QVERIFY(panel_title(w).endsWith("C"));

    // A click in the list selects the segment's first table row.
    QListWidget* list = w.segment_list->list_widget;
    const QRect item = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QVERIFY(panel_title(w).endsWith("B"));
    const auto rows = w.ttr_table->table->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 1);
}

void TestMainWindow::back_to_result_focuses_name() {
    Workspace ws;
    MainWindow& w = ws.w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    add_via_pages(w, "A");
    QCOMPARE(w.stack->currentIndex(), 3);
    w.btn_nav_back->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), w.page_sizes->name);
    QCOMPARE(w.page_sizes->name->selectedText(), QString("A 2"));
    // Typing replaces the proposal.
    QTest::keyClicks(w.page_sizes->name, "B");
    QCOMPARE(w.page_sizes->name->text(), QString("B"));
}

void TestMainWindow::back_to_start_and_centring() {
    Workspace ws;
    MainWindow& w = ws.w;
    QSignalSpy spy(&w, &MainWindow::back_to_start);
    w.btn_back_to_start->click();
    QCOMPARE(spy.count(), 1);

    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    w.move(0, 0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Within a pixel or two: an even width has no middle pixel.
    const QPoint centre = screen->availableGeometry().center();
    QVERIFY((w.frameGeometry().center() - centre).manhattanLength() <= 2);
    w.hide();
    w.move(3, 3);
    w.show();
    QVERIFY((w.frameGeometry().center() - centre).manhattanLength() <= 2);
}

void TestMainWindow::export_choice_data() {
    QTest::addColumn<int>("button"); // 0 questionnaire, 1 TTR, 2 specification
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("save_dialogs");
    QTest::newRow("ttr, none") << 1 << 0 << QStringList{"OK"} << "Экспорт ТТР"
                               << "Нет ни одного участка." << 0;
    QTest::newRow("spec, none") << 2 << 0 << QStringList{"OK"} << "Экспорт спецификации"
                                << "Нет ни одного участка." << 0;
    QTest::newRow("questionnaire, one: straight to the dialog, cancelled quietly")
        << 0 << 1 << QStringList{} << ""
        << "" << 1;
    QTest::newRow("ttr, several, cancelled")
        << 1 << 3 << QStringList{"Отмена"} << "Экспорт ТТР"
        << "Экспортировать ТТР только для выбранного участка или для всех участков одним "
           "файлом?"
        << 0;
    QTest::newRow("spec, several, all")
        << 2 << 3 << QStringList{"Все участки"} << "Экспорт спецификации"
        << "Экспортировать спецификацию только для выбранного участка или для всех участков "
           "одним файлом?"
        << 1;
    QTest::newRow("questionnaire, several, only the selected, none selected")
        << 0 << 3 << QStringList{"Только выбранный", "OK"}
        << "Экспорт опросного листа|Экспорт опросного листа"
        << "Нет выбранного участка" << 0;
}

void TestMainWindow::export_choice() {
    QFETCH(int, button);
    QFETCH(int, count);
    QFETCH(QStringList, answers);
    QFETCH(QString, text);
    QFETCH(int, save_dialogs);
    Workspace ws;
    MainWindow& w = ws.w;
    for (int i = 0; i < count; ++i)
        add_via_pages(w, "");
    if (count > 1)
        w.segment_list->list_widget->setCurrentRow(-1);
    QPushButton* buttons[] = {w.btn_download_questionnaire, w.btn_download_ttr,
                              w.btn_download_spec};
    BoxAnswerer boxes(answers);
    buttons[button]->click();
    QTEST(boxes.titles(), "titles");
    if (!text.isEmpty())
        QCOMPARE(boxes.boxes.back().text, text);
    if (count > 1) {
        QStringList buttons = boxes.boxes[0].buttons;
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Все участки", "Отмена", "Только выбранный"}));
    }
    QCOMPARE(ws.ui->count("dialog"), save_dialogs);
}

void TestMainWindow::single_export_remembers_folder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Workspace ws;
    MainWindow& w = ws.w;
    add_via_pages(w, "A/B");
    QCOMPARE(w._last_export_dir, QDir::homePath());
    const QString file = dir.filePath("ttr.xlsx");
    ws.ui->answers = {file};
    {
        BoxAnswerer boxes({"OK"});
        w.btn_download_ttr->click();
        QCOMPARE(boxes.titles(), QString("Успех"));
        QCOMPARE(boxes.boxes[0].text, "ТТР сохранён:\n" + file);
    }
    QVERIFY(QFile::exists(file));
    QCOMPARE(w._last_export_dir, QFileInfo(file).absolutePath());

    // The folder dialog of the all-questionnaires export starts there.
    add_via_pages(w, "C");
    QString start;
    w._choose_folder = [&start](QWidget*, const QString&, const QString& from) {
        start = from;
        return QString();
    };
    BoxAnswerer choice({"Все участки"});
    w.btn_download_questionnaire->click();
    QCOMPARE(start, QFileInfo(file).absolutePath());
}

void TestMainWindow::questionnaires_into_folder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Workspace ws;
    MainWindow& w = ws.w;
    add_via_pages(w, "A/B");
    add_via_pages(w, "Линия");
    add_via_pages(w, "Обратка");
    const QString folder = dir.filePath("out");
    QVERIFY(QDir().mkpath(folder));
    w._choose_folder = [&folder](QWidget*, const QString& title, const QString&) {
        return title == "Выберите папку для сохранения опросных листов" ? folder : QString();
    };
    auto path_of = [&folder](const char* name) {
        return QDir(folder).filePath(
            QString::fromStdString(fervandix::documents::questionnaire_file_name(name)));
    };
    QVERIFY(path_of("A/B").endsWith("Опросный лист – A_B.docx"));
    {
        QFile existing(path_of("Линия"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep");
    }

    {
        // Skip mode leaves the existing file alone and writes the other two.
        BoxAnswerer boxes({"Все участки", "Нет", "Пропустить все", "OK"});
        w.btn_download_questionnaire->click();
        QCOMPARE(boxes.titles(),
                 QString("Экспорт опросного листа|Создать подпапку|Конфликт файлов|Экспорт "
                         "опросных листов"));
        QStringList buttons = boxes.boxes[1].buttons;
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Да", "Нет", "Отмена"}));
        QCOMPARE(boxes.boxes[2].text,
                 QString("В папке уже существуют 1 файл(ов) с такими именами.\nНапример: "
                         "Опросный лист – Линия.docx"));
        QCOMPARE(boxes.boxes[3].text, "Все 2 опросных листов сохранены в папке:\n" + folder);
        QFile kept(path_of("Линия"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
        QVERIFY(QFile::exists(path_of("A/B")));
        QVERIFY(QFile::exists(path_of("Обратка")));
    }

    // Two names that give one file name: the later one is an error, not a second success.
    add_via_pages(w, "A_B");
    QFile::remove(path_of("A/B"));
    QFile::remove(path_of("Линия"));
    QFile::remove(path_of("Обратка"));
    {
        BoxAnswerer boxes({"Все участки", "Нет", "OK"});
        w.btn_download_questionnaire->click();
        QCOMPARE(boxes.boxes.back().title, QString("Экспорт опросных листов"));
        QCOMPARE(boxes.boxes.back().text, QString("Успешно: 3 из 4\nОшибки для участков: A_B"));
    }

    // A dated subfolder that cannot be made: a warning, and nothing is written.
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file_as_folder = blocker.fileName();
    w._choose_folder = [&file_as_folder](QWidget*, const QString&, const QString&) {
        return file_as_folder;
    };
    BoxAnswerer boxes({"Все участки", "Да", "OK"});
    w.btn_download_questionnaire->click();
    QCOMPARE(boxes.titles(),
             QString("Экспорт опросного листа|Создать подпапку|Экспорт опросных листов"));
    QVERIFY(boxes.boxes.back().text.startsWith("Не удалось создать папку:\n" + file_as_folder +
                                               "/Опросные листы_"));
}

void TestMainWindow::refused_calculation_is_reported() {
    Workspace ws;
    MainWindow& w = ws.w;
    w._calculate = refuse;
    {
        BoxAnswerer boxes({"OK", "OK"});
        add_via_pages(w, "A");
        QCOMPARE(boxes.titles(), QString("Ошибка расчёта|Ошибка расчёта"));
        QCOMPARE(boxes.boxes[0].text, QString("Не удалось рассчитать участки: A"));
        QCOMPARE(boxes.boxes[1].text,
                 QString("Участок «A» не удалось рассчитать: расчёт невозможен при таких "
                         "значениях"));
    }
    QCOMPARE(w.segments.size(), std::size_t(1));
    QCOMPARE(w.stack->currentIndex(), 3);
    QCOMPARE(w.ttr_table->table->rowCount(), 0);

    BoxAnswerer boxes({"OK"});
    w.btn_download_spec->click();
    QCOMPARE(boxes.titles(), QString("Экспорт спецификации"));
    QCOMPARE(ws.ui->count("dialog"), 0);
}

namespace {

void add_uninsulated(MainWindow& w, const QString& name) {
    if (w.stack->currentIndex() != 0)
        w.btn_sizes->click();
    w.page_sizes->name->setText(name);
    w.page_sizes->ins_thick_mm->setValue(0.0);
    for (int i = 0; i < 3; ++i)
        w.btn_nav_next->click();
}

const QString NO_INSULATION =
    QStringLiteral("Без теплоизоляции теплопотери по этой методике не рассчитываются");

} // namespace

void TestMainWindow::uninsulated_segment_shows_no_heat_loss() {
    Workspace ws;
    MainWindow& w = ws.w;
    BoxAnswerer boxes;
    add_uninsulated(w, "Голая");
    // Shown like a segment without a solution, without a heat loss that could pass for one.
    QCOMPARE(w.segments.size(), std::size_t(1));
    QCOMPARE(w.stack->currentIndex(), 3);
    QCOMPARE(w.result_panel->metrics_labels.at("loss")->text(), QString("— Вт"));
    QCOMPARE(w.result_panel->metrics_labels.at("loss_lin")->text(), QString("— Вт/м"));
    QCOMPARE(w.result_panel->metrics_labels.at("cable")->text(), QString("—"));
    QCOMPARE(w.result_panel->metrics_labels.at("sections")->text(), QString("0"));
    QCOMPARE(w.result_panel->opt_value->text(), NO_INSULATION);
    QCOMPARE(w.ttr_table->table->rowCount(), 0);
    QVERIFY(w.btn_how_obtained->isEnabled());
    QCOMPARE(boxes.titles(), QString());

    // Thin insulation is calculated as before.
    add_via_pages(w, "Тонкая");
    QVERIFY(w.result_panel->metrics_labels.at("loss")->text() != QString("— Вт"));
    QVERIFY(w.ttr_table->table->rowCount() > 0);
}

void TestMainWindow::all_segment_exports_name_the_left_out_data() {
    QTest::addColumn<int>("button"); // 1 TTR, 2 specification
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("with_bare");
    QTest::addColumn<QString>("saved");
    QTest::newRow("ttr") << 1 << "Все участки" << true << "Сводный ТТР сохранён:\n";
    QTest::newRow("specification")
        << 2 << "Все участки" << true << "Сводная спецификация сохранена:\n";
    QTest::newRow("specification of the selected")
        << 2 << "Только выбранный" << true << "Файл спецификации сохранён:\n";
    QTest::newRow("ttr, nothing left out")
        << 1 << "Все участки" << false << "Сводный ТТР сохранён:\n";
}

void TestMainWindow::all_segment_exports_name_the_left_out() {
    QFETCH(int, button);
    QFETCH(QString, choice);
    QFETCH(bool, with_bare);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    Workspace ws;
    MainWindow& w = ws.w;
    add_via_pages(w, "Линия 1");
    add_via_pages(w, "Линия 2");
    // The last one added is the one selected.
    if (with_bare)
        add_uninsulated(w, "Голая");
    const QString file = dir.filePath("out.xlsx");
    ws.ui->answers = {file};
    BoxAnswerer boxes({choice, "OK"});
    QPushButton* buttons[] = {nullptr, w.btn_download_ttr, w.btn_download_spec};
    buttons[button]->click();
    QCOMPARE(boxes.titles().section('|', 1), QString("Успех"));
    const QString left_out = with_bare ? "\n\nНе вошли участки без решения:\n«Голая» — без "
                                         "теплоизоляции теплопотери по этой методике не "
                                         "рассчитываются"
                                       : QString();
    QCOMPARE(boxes.boxes.back().text, saved + file + left_out);
    QVERIFY(QFile::exists(file));
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
