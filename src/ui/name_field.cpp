/*
 * A validator that accepts every input rewrites a line edit's text to its cleaned form as it
 * changes, so unwanted characters vanish without typing being blocked.
 */
#include "ui/name_field.h"

#include "utils/text_utils.h"

#include <QLineEdit>
#include <QValidator>

#include <string_view>

namespace fervandix::ui {

namespace {

QString cleaned(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return QString::fromStdString(
        text::without_control_characters(std::string_view(utf8.constData(), utf8.size())));
}

// Every input is acceptable once cleaned; the cursor keeps its place in the cleaned text.
class NameValidator : public QValidator {
  public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        const QString clean = cleaned(input);
        if (clean != input) {
            // Cleaning only the part left of the cursor gives its new offset: with two characters
            // dropped before position 5, it becomes 3.
            pos = static_cast<int>(cleaned(input.left(pos)).size());
            input = clean;
        }
        return Acceptable;
    }

    void fixup(QString& input) const override { input = cleaned(input); }
};

} // namespace

void keep_name_clean(QLineEdit* field) {
    // The field is the validator's parent and deletes it.
    field->setValidator(new NameValidator(field));
}

} // namespace fervandix::ui
