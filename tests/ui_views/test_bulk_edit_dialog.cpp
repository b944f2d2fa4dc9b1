/*
 * Checks the dialog that changes one or more fields in several selected segments at once. The
 * tests fill a project model, open the dialog on some of its rows, enter values through the
 * editors and compare the model before and after apply. Scripted prompts answer the question the
 * dialog asks when some segments refuse a value. The model's undo stack shows that a whole change
 * is a single step.
 */
#include "fake_prompts.h"

#include "models/input_fields.h"
#include "session/project_model.h"
#include "ui/bulk_edit_dialog.h"
#include "ui/number_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QUndoStack>
#include <QtTest>

using namespace fervandix;
using session::ListKind;
using ui::BulkEditDialog;

namespace {

// Three pipes: an ordinary one, one whose ambient maximum is 0 °C and one of two strands.
std::vector<models::Segment> pipes() {
    // The values the refusals depend on are set explicitly, so the expected messages do not move
    // with the defaults.
    models::Segment plain = models::default_segment("L-1");
    plain.diameter_mm = 57.0;
    plain.wall_mm = 3.5;
    plain.t_env_min = -40.0;
    plain.t_env_max = 30.0;
    plain.strands = 1;
    plain.spiral_k_max = 1.0;
    models::Segment cold = plain;
    cold.name = "L-2";
    // With this maximum a minimum of 10 °C is refused for L-2 but fits the other two, whose
    // maximum is 30.
    cold.t_env_max = 0.0;
    models::Segment two = plain;
    two.name = "L-3";
    // Two strands are valid with the spiral factor of 1.0 set above; raising the factor makes L-3
    // the one that refuses.
    two.strands = 2;
    return {plain, cold, two};
}

// Enters `value` into field `key` as the user would; the field ticks itself.
void enter(BulkEditDialog& dialog, const QString& key, const QString& value) {
    // A failed QVERIFY2 leaves this helper, not the test that called it, but it does so before the
    // null editor is used.
    QWidget* editor = dialog.editor(key.toStdString());
    QVERIFY2(editor != nullptr, qPrintable(key));
    if (auto* real = qobject_cast<QDoubleSpinBox*>(editor))
        real->setValue(value.toDouble());
    else if (auto* whole = qobject_cast<QSpinBox*>(editor))
        whole->setValue(value.toInt());
    else if (auto* flag = qobject_cast<QCheckBox*>(editor))
        flag->setChecked(value == "true");
    else if (auto* choice = qobject_cast<QComboBox*>(editor))
        choice->setCurrentIndex(choice->findData(value));
}

// "key=value;…" entered in order; "-key" unticks a field.
void enter_all(BulkEditDialog& dialog, const QString& entries) {
    // Skipping empty parts lets an empty string stand for a user who enters nothing.
    for (const QString& entry : entries.split(';', Qt::SkipEmptyParts)) {
        // The minus is looked for at the start of an entry, so the negative value in
        // "t_env_min=-45" is not mistaken for an untick.
        if (entry.startsWith('-'))
            dialog.tick(entry.mid(1).toStdString())->setChecked(false);
        else
            enter(dialog, entry.section('=', 0, 0), entry.section('=', 1));
    }
}

} // namespace

class TestBulkEditDialog : public QObject {
    Q_OBJECT
  private slots:
    void every_field_as_the_pages_have_it();
    void apply_data();
    void apply();
    void roofs_change_by_type();
};

// Every input field but the name, with the range of the field table; none ticked at first.
void TestBulkEditDialog::every_field_as_the_pages_have_it() {
    // The model and the prompts are declared before the dialog that is given them, so they are
    // destroyed after it.
    session::ProjectModel model;
    model.append(pipes(), "Начало");
    FakePrompts prompts;
    BulkEditDialog dialog(model, ListKind::Pipes, {0, 1, 2}, prompts);
    int listed = 0;
    for (const auto& field : models::PIPE_FIELDS) {
        // Text fields have no editor in the dialog: a name belongs to one segment and cannot be
        // given to several.
        if (field.kind == models::FieldKind::Text) {
            QVERIFY(dialog.editor(field.key) == nullptr);
            continue;
        }
        ++listed;
        QWidget* editor = dialog.editor(field.key);
        QVERIFY2(editor != nullptr, field.key.data());
        QVERIFY(!dialog.tick(field.key)->isChecked());
        // Ranges are compared for the real-number fields; for the other kinds the test asks that
        // an editor exists and is not ticked.
        if (auto* real = qobject_cast<QDoubleSpinBox*>(editor)) {
            QCOMPARE(real->minimum(), field.min);
            QCOMPARE(real->maximum(), field.max);
            QCOMPARE(real->decimals(), field.decimals);
        }
    }
    // The fixed number keeps the loop from passing on a table that has lost fields. A new non-text
    // field in the table has to be counted here as well.
    QCOMPARE(listed, 25);
    // The first selected segment's values to start from.
    QCOMPARE(qobject_cast<QDoubleSpinBox*>(dialog.editor("t_env_min"))->value(), -40.0);
    // L-3 has 2 strands, but the first selected row is L-1, so 1 is shown.
    QCOMPARE(qobject_cast<QComboBox*>(dialog.editor("strands"))->currentText(), QString("1"));
    // Filling the editors with starting values must not tick them, or an untouched dialog would
    // already change segments.
    QVERIFY(dialog.changes().empty());
}

void TestBulkEditDialog::apply_data() {
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QStringList>("answers"); // to the question, when asked
    QTest::addColumn<QList<int>>("changed");  // the rows changed
    QTest::addColumn<QString>("refusal");     // the first one listed
    QTest::addColumn<QString>("asked");       // the title of the box, if any
    QTest::addColumn<bool>("closes");
    QTest::newRow("all valid") << "t_env_min=-45" << QStringList{} << QList<int>{0, 1, 2} << ""
                               << "" << true;
    const QString ambient =
        "«L-2»: минимальная температура окружающей среды 10 °C выше максимальной 0 °C";
    // A minimum of 10 is above the maximum of 0 in L-2 and below the 30 in L-1 and L-3, so rows 0
    // and 2 change.
    QTest::newRow("refused: only the valid ones")
        << "t_env_min=10" << QStringList{"Изменить только допустимые"} << QList<int>{0, 2}
        << ambient << "Изменить выбранные" << true;
    // When the user declines, apply returns false, the dialog does not close and no row changes.
    QTest::newRow("refused: nothing") << "t_env_min=10" << QStringList{"Ничего не менять"}
                                      << QList<int>{} << ambient << "Изменить выбранные" << false;
    // The empty answer stands for a box closed without choosing a button, and it must count as
    // declining.
    QTest::newRow("refused: Escape changes nothing")
        << "t_env_min=10" << QStringList{""} << QList<int>{} << ambient << "Изменить выбранные"
        << false;
    // L-1 and L-2 have one strand and accept 1.2; L-3 has two and allows nothing but 1.
    QTest::newRow("strands and spiral")
        << "spiral_k_max=1.2" << QStringList{"Изменить только допустимые"} << QList<int>{0, 1}
        << "«L-3»: при нескольких нитях (2) укладка только прямая: коэффициент спиральности "
           "должен быть 1"
        << "Изменить выбранные" << true;
    // Half of 57 is 28.5, so a 40 mm wall is refused in all three rows. No valid rows are left to
    // offer, so the box needs no answer.
    QTest::newRow("all refused") << "wall_mm=40" << QStringList{} << QList<int>{}
                                 << "«L-1»: толщина стенки 40 мм не меньше половины диаметра 57 мм"
                                 << "Изменить выбранные" << false;
    QTest::newRow("nothing ticked") << "" << QStringList{} << QList<int>{} << ""
                                    << "Изменить выбранные" << false;
    // An entered value whose tick is taken off again changes nothing.
    QTest::newRow("ticked and unticked") << "ins_thick_mm=90;t_env_min=-45;-ins_thick_mm"
                                         << QStringList{} << QList<int>{0, 1, 2} << ""
                                         << "" << true;
    // All three pipes already have -40, so there is nothing to change, no history step is made and
    // a box says so.
    QTest::newRow("values they hold") << "t_env_min=-40" << QStringList{} << QList<int>{} << ""
                                      << "Изменить выбранные" << false;
}

// What "Применить" does: the refused listed before, the question, one step of the history.
void TestBulkEditDialog::apply() {
    QFETCH(QString, entries);
    QFETCH(QStringList, answers);
    QFETCH(QList<int>, changed);
    QFETCH(QString, refusal);
    QFETCH(QString, asked);
    QFETCH(bool, closes);
    session::ProjectModel model;
    model.append(pipes(), "Начало");
    // This is a copy, so it stays as it was when apply changes the model.
    const std::vector<models::Segment> before = model.pipes();
    FakePrompts prompts;
    prompts.answers = answers;
    BulkEditDialog dialog(model, ListKind::Pipes, {0, 1, 2}, prompts);
    enter_all(dialog, entries);
    // Listed before anything changes.
    QCOMPARE(dialog.refusals().value(0), refusal);
    // The visible list must hold the same number of entries as refusals() returns.
    QCOMPARE(dialog.refusal_list->count(), int(dialog.refusals().size()));
    if (!refusal.isEmpty())
        QCOMPARE(dialog.refusal_list->item(0)->text(), refusal);

    QCOMPARE(dialog.apply(), closes);
    // An empty title means that no box was shown at all.
    QCOMPARE(prompts.titles(), asked);
    for (std::size_t row = 0; row < before.size(); ++row) {
        const bool expected = changed.contains(int(row));
        // The comparison works both ways: a listed row must differ from its copy, and a row that
        // is not listed must be equal to it.
        QVERIFY2((model.pipes()[row] != before[row]) == expected, before[row].name.c_str());
        // Unticked fields keep each segment's own value.
        QCOMPARE(model.pipes()[row].ins_thick_mm, before[row].ins_thick_mm);
        QCOMPARE(model.pipes()[row].t_env_max, before[row].t_env_max);
    }
    // One step is the append that filled the model; a change adds exactly one more, however many
    // rows it touches.
    QCOMPARE(model.undo_stack().count(), changed.isEmpty() ? 1 : 2);
    if (!changed.isEmpty()) {
        QCOMPARE(model.undo_stack().undoText(),
                 QString("Изменение участков: %1").arg(changed.size()));
        // The results of the changed rows are calculated again.
        for (int row : changed)
            QVERIFY(model.pipe_result(std::size_t(row)).ok());
        // One undo has to bring back all the changed rows together.
        model.undo_stack().undo();
        QVERIFY(model.pipes() == before);
    }
}

// A field of one roof type changes only the segments of that type.
void TestBulkEditDialog::roofs_change_by_type() {
    session::ProjectModel model;
    models::RoofSegment roof = models::default_roof(false);
    roof.name = "Кровля";
    models::RoofSegment drain = models::default_roof(true);
    drain.name = "Водосток";
    model.append(std::vector<models::RoofSegment>{roof, drain}, "Начало");
    FakePrompts prompts;
    BulkEditDialog dialog(model, ListKind::Roofs, {0, 1}, prompts);
    QVERIFY(dialog.editor("gutter") == nullptr); // the type is not changed here
    QVERIFY(dialog.editor("heat_loss_per_m") == nullptr);
    // The temperature applies to both types, the downpipe diameter to drainage and the length to
    // roofs, so each segment takes two of the three values.
    enter_all(dialog, "temp=10;downpipe_diameter_mm=150;length_mm=7000");
    QVERIFY(dialog.apply());
    QCOMPARE(model.roofs()[0].temp, 10.0);
    QCOMPARE(model.roofs()[1].temp, 10.0);
    QCOMPARE(model.roofs()[0].length_mm, 7000.0);
    QCOMPARE(model.roofs()[0].downpipe_diameter_mm, 0.0);
    // The drainage segment keeps the length it had before the 7000 was entered for roofs.
    QCOMPARE(model.roofs()[1].length_mm, drain.length_mm);
    QCOMPARE(model.roofs()[1].downpipe_diameter_mm, 150.0);
    // This diameter is not entered in the dialog; for drainage it has to follow the downpipe
    // diameter, here to 150.
    QCOMPARE(model.roofs()[1].diameter_mm, 150.0);
    // Both segments count as changed because the temperature reaches each of them.
    QCOMPARE(model.undo_stack().undoText(), QString("Изменение участков: 2"));
}

QTEST_MAIN(TestBulkEditDialog)
#include "test_bulk_edit_dialog.moc"
