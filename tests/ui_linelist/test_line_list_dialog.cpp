/*
 * Feeds small line lists to the import preview and checks what it shows, what it would import and
 * whether its import button can be pressed. Lists spelled out here are written to a file in a
 * temporary directory, loaded from it and handed to a fresh dialog. The tests then work the
 * dialog's choosers, check box and keys, and read back its labels, rows model and records. A test
 * with a `_data` partner runs once for each row of that table. Expected texts are literal, so a
 * change of wording, start values or limits shows up here.
 */
#include "linelist/list_columns.h"
#include "ui/line_list_dialog.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <string>
#include <vector>

using namespace fervandix;
using linelist::ListField;

namespace {

// Four lines: two good, one with a length of zero, one repeating the first one's name.
const char* const LINES = "Наименование;Dн×s, мм;Длина, м;Примечание\n"
                          "Линия 1;57×3,5;120;подача\n"
                          "Линия 2;108×4;0;обратка\n"
                          "Линия 3;219×6;35,5;\n"
                          "линия 1;57×3;10;дубль\n";

// -1 stands for "не использовать" in the tables.
std::optional<ListField> field_of(int code) {
    // Any negative code becomes an empty optional, the mapping's mark for a column that feeds
    // nothing. Other codes are cast back unchecked, so the tables should hold only values made by
    // code().
    if (code < 0)
        return std::nullopt;
    return static_cast<ListField>(code);
}

// The inverse of field_of(). It relies on the enumerators not being negative, or one of them would
// be taken for "not used".
int code(ListField field) {
    return static_cast<int>(field);
}

// Collects the numbers the rows have in the list, counted from 1 with the header included: in
// LINES the header is row 1, so the good lines are rows 2 and 4.
QList<int> good_rows(const linelist::ImportPreview& preview) {
    QList<int> out;
    for (const auto& row : preview.rows) {
        if (row.ok())
            out << row.row;
    }
    return out;
}

// Keeps the order of the records, so comparing the result also checks the import order.
QStringList names(const std::vector<models::Segment>& records) {
    QStringList out;
    for (const auto& record : records)
        out << QString::fromStdString(record.name);
    return out;
}

} // namespace

class TestLineListDialog : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void mapping_change_rechecks_rows_data();
    void mapping_change_rechecks_rows();
    void counts_data();
    void counts();
    void rows_show_problems_where_the_list_has_them();
    void lists_unused_and_defaulted();
    void unit_chooser_data();
    void unit_chooser();
    void nominal_bore_is_no_diameter();
    void keyboard_data();
    void keyboard();
    void picks_the_sheet_with_the_list();
    void refuses_what_it_cannot_show_data();
    void refuses_what_it_cannot_show();

  private:
    QString write(const QByteArray& content, const QString& name = QStringLiteral("list.csv"));
    ui::LineListSource load(const QByteArray& content);

    // One directory serves the whole run and is removed with the test object. Lists written
    // without a name share list.csv, so each one replaces the list before it.
    QTemporaryDir _dir;
};

QString TestLineListDialog::write(const QByteArray& content, const QString& name) {
    const QString path = _dir.filePath(name);
    QFile file(path);
    // WriteOnly truncates the file, so a shorter list leaves no tail of the previous one. A
    // partial write counts as a failure too, as the test would otherwise judge a cut list.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

ui::LineListSource TestLineListDialog::load(const QByteArray& content) {
    auto loaded = ui::load_line_list(write(content));
    // QVERIFY leaves its function with a bare return, which a function with a result cannot do, so
    // a failed load ends the run here.
    if (!loaded)
        qFatal("not loaded: %s", loaded.error().message.c_str());
    return std::move(loaded).value();
}

// Qt Test calls this before each test function and again before each of its data rows; a failure
// skips the test body, which needs the directory.
void TestLineListDialog::init() {
    QVERIFY(_dir.isValid());
}

void TestLineListDialog::mapping_change_rechecks_rows_data() {
    // A literal streamed into a row is stored as a QString; other values must have exactly the
    // type their column declares.
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QList<int>>("good");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("can_import");
    // Columns a user would switch, and what the rows become.
    QTest::newRow("as recognised") << "A" << code(ListField::Name)
                                   << "Будет импортировано 2 из 4 строк. Строки с ошибками (2) "
                                      "не будут импортированы."
                                   << QList<int>{2, 4} << QStringList{"Линия 1", "Линия 3"} << true;
    // Without a length no row is a pipe: no start length stands in for it.
    QTest::newRow("length not used")
        << "C" << -1
        << "Будет импортировано 0 из 4 строк. Исправьте список или назначение столбцов."
        << QList<int>{} << QStringList{} << false;
    // Column B holds diameter and wall in one cell (57×3,5), so switching it off takes the
    // diameter from every row.
    QTest::newRow("size not used")
        << "B" << -1
        << "Будет импортировано 0 из 4 строк. Исправьте список или назначение столбцов."
        << QList<int>{} << QStringList{} << false;
    // Column D takes the name over from A. Row 5 is now «дубль», no longer a repeat of row 2, and
    // becomes good; row 3 still fails on its length of 0. Row 4 has no note and gets the generated
    // name «Участок 1».
    QTest::newRow("names from the notes")
        << "D" << code(ListField::Name)
        << "Будет импортировано 3 из 4 строк. Строки с ошибками (1) не будут импортированы."
        << QList<int>{2, 4, 5} << QStringList{"подача", "Участок 1", "дубль"} << true;
    // Unnamed rows are numbered in turn, bad ones included: rows 2 to 5 take 1 to 4, and the
    // refused row 3 uses up number 2, hence the gap between «Участок 1» and «Участок 3».
    QTest::newRow("no names") << "A" << -1
                              << "Будет импортировано 3 из 4 строк. Строки с ошибками (1) не "
                                 "будут импортированы."
                              << QList<int>{2, 4, 5}
                              << QStringList{"Участок 1", "Участок 3", "Участок 4"} << true;
}

void TestLineListDialog::mapping_change_rechecks_rows() {
    QFETCH(QString, letter);
    QFETCH(int, field);
    QFETCH(QString, counts);
    QFETCH(QList<int>, good);
    QFETCH(QStringList, names);
    QFETCH(bool, can_import);

    ui::LineListDialog dialog(load(LINES), {});
    // Each chooser carries the column letter at the end of its object name, so "C" finds the
    // chooser of the third column.
    auto* chooser = dialog.findChild<QComboBox*>(QStringLiteral("line_list_field_") + letter);
    QVERIFY(chooser != nullptr);
    // The user's way: the chooser of the column, not the mapping behind it.
    chooser->setCurrentIndex(ui::LineListDialog::chooser_index(field_of(field)));

    // Turns the letter into an index, 'A' to 0 and 'D' to 3; this works for single-letter columns
    // only. at() throws if the mapping is shorter than that.
    QCOMPARE(
        dialog.mapping().columns.at(static_cast<std::size_t>(letter.at(0).unicode() - 'A')).field,
        field_of(field));
    QCOMPARE(dialog.counts_label->text(), counts);
    QCOMPARE(good_rows(dialog.preview()), good);
    // The leading :: is needed: QFETCH has declared a local `names` that hides the helper
    // function.
    QCOMPARE(::names(dialog.records()), names);
    // Rows with errors stay in the view; only the records leave them out.
    QCOMPARE(dialog.rows_view->model()->rowCount(), 4);
    QCOMPARE(dialog.import_button->isEnabled(), can_import);
    // In these cases a missing column is the only thing that stops an import, so its explanation
    // is hidden exactly when import is possible. isHidden() is asked because the dialog is never
    // shown here, and isVisible() would be false for every label.
    QCOMPARE(dialog.columns_label->isHidden(), can_import);
    // A column that fed the same field before now feeds nothing, and its chooser says so.
    for (const auto& use : dialog.mapping().columns) {
        auto* other = dialog.findChild<QComboBox*>(
            QStringLiteral("line_list_field_") +
            QString::fromStdString(linelist::column_letters(use.column)));
        QVERIFY(other != nullptr);
        QCOMPARE(other->currentIndex(), ui::LineListDialog::chooser_index(use.field));
    }
}

void TestLineListDialog::counts_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("project");
    // How many more segments the project can take.
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<bool>("can_import");

    const QByteArray header = "Наименование;Диаметр, мм;Длина, м\n";
    // The noun follows the total in Russian, «из 3 строк» but «из 1 строки», so the next case
    // checks the singular form.
    QTest::newRow("all good") << header + "А;57;1\nБ;57;2\nВ;57;3\n"
                              << QStringList{} << 100 << "Будет импортировано 3 из 3 строк."
                              << true;
    QTest::newRow("one of one") << header + "А;57;1\n"
                                << QStringList{} << 100 << "Будет импортировано 1 из 1 строки."
                                << true;
    // The project holds " а " and the list "А": names are compared without outer spaces and
    // without case, so the first row is refused as a repeat.
    QTest::newRow("name in the project")
        << header + "А;57;1\nБ;57;2\n"
        << QStringList{" а "} << 100
        << "Будет импортировано 1 из 2 строк. Строки с ошибками (1) не будут импортированы."
        << true;
    // Two different faults: the first row has a length of 0, the second an empty diameter.
    QTest::newRow("none good") << header + "А;57;0\nБ;;2\n"
                               << QStringList{} << 100
                               << "Будет импортировано 0 из 2 строк. Исправьте список или "
                                  "назначение столбцов."
                               << false;
    // All three rows are good, yet only two fit. The list is not cut to the room left: import is
    // refused as a whole.
    QTest::newRow("no room") << header + "А;57;1\nБ;57;2\nВ;57;3\n"
                             << QStringList{} << 2
                             << "Будет импортировано 3 из 3 строк. В проекте есть место только "
                                "для 2 участков: импортировать весь список нельзя."
                             << false;
    QTest::newRow("room for one") << header + "А;57;1\nБ;57;2\n"
                                  << QStringList{} << 1
                                  << "Будет импортировано 2 из 2 строк. В проекте есть место "
                                     "только для 1 участка: импортировать весь список нельзя."
                                  << false;
    // The limit itself is allowed: two rows into room for two. Together with the case above it
    // fixes the comparison on both sides.
    QTest::newRow("exactly the room")
        << header + "А;57;1\nБ;57;2\n"
        << QStringList{} << 2 << "Будет импортировано 2 из 2 строк." << true;
    // With no line under the header there is a message of its own, not a count of 0 out of 0.
    QTest::newRow("header only") << header << QStringList{} << 100
                                 << "Под строкой заголовков (строка 1) нет ни одной линии: "
                                    "импортировать нечего."
                                 << false;
}

void TestLineListDialog::counts() {
    QFETCH(QByteArray, list);
    QFETCH(QStringList, project);
    QFETCH(int, room);
    QFETCH(QString, counts);
    QFETCH(bool, can_import);

    std::vector<std::string> taken;
    for (const QString& name : project)
        taken.push_back(name.toStdString());
    // The taken names and the room are what the project contributes to the check; the dialog gets
    // them as values and needs no project model.
    ui::LineListDialog dialog(load(list), taken, static_cast<std::size_t>(room));
    QCOMPARE(dialog.counts_label->text(), counts);
    QCOMPARE(dialog.import_button->isEnabled(), can_import);
    QCOMPARE(dialog.can_import(), can_import);
    // A disabled "Импортировать" cannot be pressed around its state either.
    dialog.show();
    dialog.import_button->click();
    // A dialog that has not been finished reports 0, which is also the value of Rejected, so a
    // click without effect is seen as Rejected here.
    QCOMPARE(dialog.result(), can_import ? int(QDialog::Accepted) : int(QDialog::Rejected));
}

void TestLineListDialog::rows_show_problems_where_the_list_has_them() {
    // A title above the header: the rows keep the numbers the spreadsheet shows.
    ui::LineListDialog dialog(load(QByteArray("Перечень линий\n\n") + LINES), {});
    // Fetched once and used across the selection and filter changes below, so the dialog has to
    // keep the same model object and change its content.
    const QAbstractItemModel* rows = dialog.rows_view->model();
    using M = ui::LineListRowsModel;
    struct Want {
        int row;
        QString status;
        QString name;
        QString size;
        QString length;
        QString remarks;
    };
    // The title is row 1, the blank line row 2 and the header row 3, so the lines start at row 4.
    // A row with an error keeps its name but shows no size or length. Decimal commas come out as
    // points: 57×3,5 becomes 57×3.5.
    const std::vector<Want> want{
        {4, "будет импортирована", "Линия 1", "57×3.5", "120", ""},
        {5, "ошибка", "Линия 2", "", "",
         "столбец «Длина, м»: значение 0 вне диапазона от 0.001 до 50000"},
        {6, "будет импортирована", "Линия 3", "219×6", "35.5", ""},
        {7, "ошибка", "линия 1", "", "",
         "столбец «Наименование»: имя «линия 1» уже есть в строке 4"},
    };
    // Ends the test when the counts differ, as the loop below uses the model's row as an index
    // into `want`.
    QCOMPARE(rows->rowCount(), int(want.size()));
    for (int i = 0; i < rows->rowCount(); ++i) {
        const Want& w = want[std::size_t(i)];
        QCOMPARE(rows->index(i, M::RowNumber).data().toInt(), w.row);
        QCOMPARE(rows->index(i, M::Status).data().toString(), w.status);
        QCOMPARE(rows->index(i, M::Name).data().toString(), w.name);
        QCOMPARE(rows->index(i, M::Size).data().toString(), w.size);
        QCOMPARE(rows->index(i, M::Length).data().toString(), w.length);
        QCOMPARE(rows->index(i, M::Remarks).data().toString(), w.remarks);
    }
    // The first row with a problem is shown in full at once.
    QCOMPARE(dialog.details_label->text(),
             "Строка 5: столбец «Длина, м»: значение 0 вне диапазона от 0.001 до 50000");
    dialog.rows_view->setCurrentIndex(rows->index(2, 0));
    // Model row 2 is the third line, row 6 of the list; making it current replaces the details of
    // row 5.
    QCOMPARE(dialog.details_label->text(), "Строка 6: будет импортирована.");

    // Only the rows with problems, and all of them again.
    QCOMPARE(dialog.only_problems->text(), "Только строки с ошибками (2)");
    dialog.only_problems->setChecked(true);
    // With the filter on, model rows 0 and 1 are rows 5 and 7 of the list: positions in the model
    // shift, the row numbers shown do not.
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->index(1, M::RowNumber).data().toInt(), 7);
    dialog.only_problems->setChecked(false);
    QCOMPARE(rows->rowCount(), 4);
}

void TestLineListDialog::lists_unused_and_defaulted() {
    ui::LineListDialog dialog(load(LINES), {});
    QCOMPARE(dialog.unused_label->text(),
             "Не импортируются (неизвестные или отключённые) столбцы: «Примечание».");
    // Only the beginning is compared, so the start value after the equals sign and the fields
    // listed after it are left open.
    QVERIFY2(dialog.defaulted_label->text().startsWith(
                 "Без столбца, у всех строк начальное значение со страниц ввода: «Материал "
                 "изоляции» = "),
             qPrintable(dialog.defaulted_label->text()));
    QVERIFY(!dialog.defaulted_label->text().contains("Длина"));

    // Switching the length off never gives it the start value: the preview says which field
    // has no column, and nothing can be imported until one is chosen.
    dialog.set_column_field(2, std::nullopt);
    QVERIFY(!dialog.defaulted_label->text().contains("Длина"));
    // The column just switched off joins the unknown one, and they are named in the order of the
    // list: C before D.
    QCOMPARE(dialog.unused_label->text(), "Не импортируются (неизвестные или отключённые) "
                                          "столбцы: «Длина, м», «Примечание».");
    QVERIFY(!dialog.columns_label->isHidden());
    QCOMPARE(dialog.columns_label->text(),
             "Список нельзя импортировать: нет столбца длины участка (например, «Длина, м»). "
             "Выберите столбец в графе «Поле участка».");
    QVERIFY(!dialog.import_button->isEnabled());
    auto* length = dialog.findChild<QComboBox*>(QStringLiteral("line_list_field_C"));
    QVERIFY(length != nullptr);
    // Choosing the field again undoes the change completely: the message goes and import is
    // possible, without loading the list anew.
    length->setCurrentIndex(ui::LineListDialog::chooser_index(ListField::Length));
    QVERIFY(dialog.columns_label->isHidden());
    QVERIFY(dialog.import_button->isEnabled());
    // An empty row below a good one gives its blank cells the start values, and says so.
    ui::LineListDialog blanks(load("Наименование;Диаметр, мм;Длина, м;Толщина изоляции, мм\n"
                                   "А;57;1;\n"),
                              {});
    // The thickness column exists but its cell is blank. That is a remark on the row and not an
    // error, unlike a blank diameter, which makes a row bad.
    QCOMPARE(blanks.rows_view->model()->index(0, ui::LineListRowsModel::Remarks).data().toString(),
             "пустые ячейки, взяты начальные значения: «Толщина изоляции, мм»");
}

void TestLineListDialog::unit_chooser_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("unit"); // as the chooser shows it; "" when none is chosen
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QString>("picked_size");
    QTest::addColumn<QString>("picked_length");

    // «п.м.» is recognised as metres. Picking millimetres reads the same 125,5 as 0.1255 m, shown
    // rounded as 0.126; the size stays, as each column has its own unit.
    QTest::newRow("running metres")
        << QByteArray("Наименование;Ду, мм;Dн, мм;Длина, п.м.;Изоляция;Толщина изоляции, мм\n"
                      "Т1-01;50;57;125,5;Минеральная вата;50\n")
        << "D"
        << "м"
        << "57×3"
        << "125.5"
        << "мм"
        << "57×3"
        << "0.126";
    // An unknown unit leaves the size empty as well as the length, although the diameter column is
    // readable: the row is an error until a unit is picked.
    QTest::newRow("unknown unit") << QByteArray("Наименование;Dн, мм;Длина, фут\nТ1-01;57;125,5\n")
                                  << "C"
                                  << ""
                                  << ""
                                  << ""
                                  << "м"
                                  << "57×3"
                                  << "125.5";
    // A length without a unit is read in millimetres, so 125,5 first appears as 0.126 m and
    // becomes 125.5 only when metres are picked.
    QTest::newRow("no unit: the page's")
        << QByteArray("Наименование;Dн, мм;Длина\nТ1-01;57;125,5\n") << "C"
        << "мм"
        << "57×3"
        << "0.126"
        << "м"
        << "57×3"
        << "125.5";
    // Read in millimetres the pipe is a small one, with a wall it can have.
    QTest::newRow("diameter in centimetres")
        << QByteArray("Наименование;Dн, см;Толщина стенки, мм;Длина, м\nТ1-01;5,7;1;12\n") << "B"
        << "см"
        << "57×1"
        << "12"
        << "мм"
        << "5.7×1"
        << "12";
}

void TestLineListDialog::unit_chooser() {
    QFETCH(QByteArray, list);
    QFETCH(QString, letter);
    QFETCH(QString, unit);
    QFETCH(QString, size);
    QFETCH(QString, length);
    QFETCH(QString, pick);
    QFETCH(QString, picked_size);
    QFETCH(QString, picked_length);

    using M = ui::LineListRowsModel;
    ui::LineListDialog dialog(load(list), {});
    const QAbstractItemModel* rows = dialog.rows_view->model();
    auto* chooser = dialog.findChild<QComboBox*>(QStringLiteral("line_list_unit_") + letter);
    QVERIFY(chooser != nullptr);
    QVERIFY(chooser->isEnabled());
    // A combo box with nothing selected returns an empty text, so "" in the table means that no
    // unit is chosen.
    QCOMPARE(chooser->currentText(), unit);
    QCOMPARE(rows->index(0, M::Size).data().toString(), size);
    QCOMPARE(rows->index(0, M::Length).data().toString(), length);
    // A unit not known leaves the values unread and the list not importable until one is
    // chosen.
    QCOMPARE(dialog.import_button->isEnabled(), !unit.isEmpty());
    QCOMPARE(dialog.columns_label->isHidden(), !unit.isEmpty());
    if (unit.isEmpty()) {
        QCOMPARE(rows->index(0, M::Status).data().toString(), "ошибка");
        QCOMPARE(dialog.columns_label->text(),
                 "Столбец «Длина, фут»: единица «фут» неизвестна, значения не прочитаны. "
                 "Выберите м, см или мм в графе «Единица».");
    }

    // The user's way: the chooser; the rows are checked again at once.
    chooser->setCurrentIndex(chooser->findText(pick));
    // The cell is read anew in the picked unit: 5,7 is 57 mm under «см» but 5.7 mm under «мм»,
    // while the length of 12 m is untouched.
    QCOMPARE(rows->index(0, M::Size).data().toString(), picked_size);
    QCOMPARE(rows->index(0, M::Length).data().toString(), picked_length);
    QVERIFY(dialog.import_button->isEnabled());
    QVERIFY(dialog.columns_label->isHidden());

    // Columns without lengths have no unit to choose.
    auto* name_unit = dialog.findChild<QComboBox*>(QStringLiteral("line_list_unit_A"));
    QVERIFY(name_unit != nullptr);
    QVERIFY(!name_unit->isEnabled());
    // The name column has a unit chooser as well, but it is disabled and has no entry selected.
    QCOMPARE(name_unit->currentIndex(), -1);
}

void TestLineListDialog::nominal_bore_is_no_diameter() {
    ui::LineListDialog dialog(load("Наименование;Ду, мм;Длина, п.м.\nТ1-01;50;125,5\n"), {});
    // «Ду» is left without a field although it is a number in millimetres: taken as the outer
    // diameter, 50 would describe a different pipe. The empty optional is spelled with its type
    // because QCOMPARE wants both sides alike.
    QCOMPARE(dialog.mapping().columns.at(1).field, std::optional<ListField>{});
    QVERIFY(!dialog.import_button->isEnabled());
    QCOMPARE(dialog.columns_label->text(),
             "Список нельзя импортировать: нет столбца наружного диаметра трубы (например, «Dн, "
             "мм», «Диаметр, мм» или «Dн×s, мм»), а столбец «Ду, мм» — условный проход (Ду), не "
             "наружный диаметр. Выберите столбец в графе «Поле участка».");
    // The row names the missing field by the field's own title, «Диаметр, мм», and not by a
    // heading from this list.
    QCOMPARE(dialog.rows_view->model()->index(0, ui::LineListRowsModel::Remarks).data().toString(),
             "нет столбца для поля «Диаметр, мм»");
}

void TestLineListDialog::keyboard_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("key");
    // Whether the dialog is still open after the key. It is needed beside `result`, because a
    // cancelled dialog and one that ignored the key both report Rejected.
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter imports")
        << QByteArray(LINES) << int(Qt::Key_Return) << false << int(QDialog::Accepted);
    QTest::newRow("Escape cancels")
        << QByteArray(LINES) << int(Qt::Key_Escape) << false << int(QDialog::Rejected);
    // The only row has a length of 0, so the import button is disabled; Enter must neither accept
    // the dialog nor close it.
    QTest::newRow("Enter with nothing to import")
        << QByteArray("Наименование;Диаметр, мм;Длина, м\nА;57;0\n") << int(Qt::Key_Return) << true
        << int(QDialog::Rejected);
}

void TestLineListDialog::keyboard() {
    QFETCH(QByteArray, list);
    QFETCH(int, key);
    QFETCH(bool, open);
    QFETCH(int, result);
    ui::LineListDialog dialog(load(list), {});
    dialog.show();
    // Waits until the window is on the screen, so that the key is not sent to a dialog still being
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The key goes to the table of rows and not to a button, so the case passes only if the table
    // does not keep Enter and Escape for itself.
    QTest::keyClick(dialog.rows_view, Qt::Key(key));
    QCOMPARE(dialog.isVisible(), open);
    QCOMPARE(dialog.result(), result);
}

void TestLineListDialog::picks_the_sheet_with_the_list() {
    // The first sheet holds notes only; the list is on "Линии".
    const QString path = QStringLiteral(FERVANDIX_LINELIST_FIXTURES "/formulas.xlsx");
    auto loaded = ui::load_line_list(path);
    // The message may be evaluated even when the check passes, so error() is asked only of a load
    // that failed.
    QVERIFY2(loaded.ok(), loaded.ok() ? "" : loaded.error().message.c_str());
    // The loader itself has chosen this sheet; the dialog below only has to show the choice.
    QCOMPARE(loaded.value().table.sheet, std::string("Линии"));
    ui::LineListDialog dialog(std::move(loaded).value(), {});
    QVERIFY(dialog.sheet_box != nullptr);
    QCOMPARE(dialog.sheet_box->currentText(), "Линии");
    QCOMPARE(dialog.counts_label->text(), "Будет импортировано 3 из 3 строк.");

    // Back to the notes: said in the dialog, nothing to import.
    dialog.sheet_box->setCurrentText("Пояснения");
    // A sheet without a list does not close the dialog: the reason appears in a label, the rows
    // are emptied and import is switched off, but the sheet can still be changed.
    QVERIFY(!dialog.error_label->isHidden());
    QVERIFY2(dialog.error_label->text().startsWith("«"), qPrintable(dialog.error_label->text()));
    QVERIFY(!dialog.import_button->isEnabled());
    QCOMPARE(dialog.rows_view->model()->rowCount(), 0);
    dialog.sheet_box->setCurrentText("Линии");
    // Going back has to clear the error and bring the rows and counts back, so nothing of the
    // failed sheet may remain.
    QVERIFY(dialog.error_label->isHidden());
    QCOMPARE(dialog.counts_label->text(), "Будет импортировано 3 из 3 строк.");
    QCOMPARE(dialog.records().size(), std::size_t{3});
}

void TestLineListDialog::refuses_what_it_cannot_show_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // Only a stem of the word is compared, so its ending and the rest of the message are left
    // open.
    QTest::newRow("no header") << QByteArray("а;б;в\n1;2;3\n") << "заголов";
    // Grows to 5001 lines of valid data, one more than the limit named in the message, so their
    // number is the only reason to refuse.
    QByteArray long_list = "Наименование;Диаметр, мм;Длина, м\n";
    for (int i = 0; i < 5001; ++i)
        long_list += "Л" + QByteArray::number(i) + ";57;1\n";
    QTest::newRow("too long") << long_list << "строк в списке: 5 001, допустимо не более 5 000";
}

void TestLineListDialog::refuses_what_it_cannot_show() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = write(content);
    auto loaded = ui::load_line_list(path);
    // The refusal comes from the loader, so no dialog is built for such a list.
    QVERIFY(!loaded.ok());
    const QString message = QString::fromStdString(loaded.error().message);
    // The message opens with the path of the file, written with the platform's separators and in
    // quotation marks, followed by the reason.
    QVERIFY2(message.startsWith("«" + QDir::toNativeSeparators(path) + "»: "), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

// Supplies main() with the application object the widgets need; the moc output of the class above
// is included after it.
QTEST_MAIN(TestLineListDialog)
#include "test_line_list_dialog.moc"
