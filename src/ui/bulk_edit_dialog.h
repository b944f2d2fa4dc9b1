#pragma once

#include "exporters/prompts.h"
#include "models/bulk_change.h"
#include "session/project_model.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class QShowEvent;

namespace fervandix::ui {

// "Изменить выбранные…": every input field of the workspace's segments, labelled, ranged and
// listed as on the input pages, each with a box to tick. A ticked field takes its new value in
// every selected segment; the others keep each segment's own. Changing a field's value ticks it.
//
// While the user chooses, the dialog lists the segments the change would make unacceptable to
// the pages, and why. "Применить" then asks whether to change only the acceptable ones or
// nothing, and makes the change one step of the project's history.
class BulkEditDialog : public QDialog {
    Q_OBJECT
  public:
    // `rows` of list `kind` of `model` are to be changed; `prompts` asks the questions.
    BulkEditDialog(session::ProjectModel& model, session::ListKind kind,
                   std::vector<std::size_t> rows, exporters::Prompts& prompts,
                   QWidget* parent = nullptr);

    // The tick box and the value widget of field `key`; null for a field not listed.
    QCheckBox* tick(std::string_view key) const;
    QWidget* editor(std::string_view key) const;
    // The ticked fields with their new values.
    models::FieldChanges changes() const;
    // The refusals as listed: "«name»: reason; reason", one per segment, in list order.
    QStringList refusals() const;
    // Does what "Применить" does; true when the project was changed (the dialog then closes).
    bool apply();

    QListWidget* refusal_list = nullptr;
    QLabel* summary = nullptr;
    QPushButton* btn_apply = nullptr;

  protected:
    // Within the screen, as the workspaces are: on a laptop's low screen the fields scroll and
    // "Применить" stays in view.
    void showEvent(QShowEvent* event) override;

  private:
    struct Field {
        std::string_view key;
        QString label;
        QCheckBox* tick = nullptr;
        QWidget* editor = nullptr;
        std::function<models::FieldValue()> value;
    };
    // What the change would do now: the rows it changes, the refused ones with their reasons.
    struct Preview {
        std::vector<std::size_t> rows;
        std::size_t changed = 0;
        QStringList refused;
    };

    template <class R, std::size_t N>
    void _build(const std::vector<R>& list, const std::array<models::InputField<R>, N>& fields);
    Preview _preview() const;
    void _update_preview();
    // The ticked fields holding a text they refuse, one line each; empty when none.
    QString _typed_refusals() const;
    QString _label_of(std::string_view key) const;

    session::ProjectModel& _model;
    session::ListKind _kind;
    std::vector<std::size_t> _rows;
    exporters::Prompts& _prompts;
    std::vector<Field> _fields;
};

} // namespace fervandix::ui
