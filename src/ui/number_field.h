#pragma once

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QString>
#include <QStyle>

#include <optional>
#include <type_traits>
#include <utility>

// Number fields that take what the user types as typed. A plain spin box reads a number with
// the locale's decimal separator only (so "57,5" in an English locale becomes 575), drops
// keystrokes that would leave its range and puts its last value back when its text is
// unreadable: in every case the field ends up holding a number the user never typed. These
// fields read the comma and the point alike, show numbers in the locale's form, and keep a text
// they cannot take on screen, marked, until the user mends it; the page's check names it.
namespace fervandix::ui {

// A plain decimal number as typed: its value and the digits after the separator that matter
// (trailing zeros do not).
struct TypedNumber {
    double value = 0.0;
    int decimals = 0;
};

// Reads an optional sign ('-', '+' or the minus sign U+2212), digits and at most one decimal
// separator, the comma or the point, with blanks around. Anything else (an exponent, group
// separators, "inf", letters) is no plain number. Negative zero reads as zero.
std::optional<TypedNumber> read_typed_number(const QString& text);

// What a field takes.
struct FieldRange {
    double min = 0.0;
    double max = 0.0;
    int decimals = 0; // digits after the separator at most
};

// The value of `text` when the field takes it.
std::optional<double> take_number(const FieldRange& range, const QString& text);

// How a field shows a number: as entered, in the locale's form, up to `decimals` decimals with
// the trailing zeros dropped but one kept, so that a decimal field reads as one: "57,5", "57,0",
// "0,035", "-1,25"; a whole field shows its digits.
QString field_text(double value, int decimals, const QLocale& locale);

// What the field takes in words, with the bounds in the locale's form:
// "число от 5,0 до 3000,0, не более 1 знака после запятой", "целое число от 0 до 100000".
QString describe_range(const FieldRange& range, const QLocale& locale);

// The side of a number field the page's check asks.
class RefusingField {
  public:
    virtual ~RefusingField() = default;
    // The text the field refuses and keeps showing; none while it holds what it shows.
    virtual std::optional<QString> refused_text() const = 0;
    // What the field takes, in words (describe_range in the field's locale).
    virtual QString range_text() const = 0;
};

// Name of the dynamic property that marks a refused field for the style sheet.
inline constexpr char REFUSED_PROPERTY[] = "refused";

// The shared body of the two field kinds. The spin box machinery puts the text back to its
// value whenever it interprets a text it finds unacceptable (on focus-out, Enter, window
// deactivation): that text is produced by textFromValue, which here gives the refused text back
// for as long as the field holds it, so the user's text is never replaced behind his back.
template <class Spin> class TypedField : public Spin, public RefusingField {
  public:
    using Value = std::remove_cvref_t<decltype(std::declval<const Spin&>().value())>;

    TypedField(FieldRange range, QWidget* parent) : Spin(parent), _range(range) {
        // The value changes when the entry is finished, not at every keystroke: on the way to
        // "3001" the field would otherwise hold 300, and keep it once the whole is refused.
        this->setKeyboardTracking(false);
        QLineEdit* edit = this->lineEdit();
        QObject::connect(edit, &QLineEdit::textEdited, this,
                         [this](const QString& text) { _on_edited(text); });
        // A text set from outside (a value, a reset) replaces the refused one.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (_typed && text != *_typed) {
                _forget_typed();
            }
        });
        QObject::connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
            if (_typed) {
                _set_mark(true);
            }
        });
    }

    // Shows `value` (within the range), whatever text was refused before.
    void setValue(Value value) {
        _forget_typed();
        Spin::setValue(value);
    }

    std::optional<QString> refused_text() const override { return _typed; }
    QString range_text() const override { return describe_range(_range, this->locale()); }
    bool is_marked() const { return _marked; }

    QValidator::State validate(QString& input, int& /*pos*/) const override {
        // Any text may stand while it is typed; what the field cannot take stays as Intermediate
        // and is refused when editing ends.
        return take_number(_range, input) ? QValidator::Acceptable : QValidator::Intermediate;
    }

    void fixup(QString& /*input*/) const override {
        // Nothing to mend: a text the field cannot take is refused as it is.
    }

    void stepBy(int steps) override {
        // Arrows and the wheel start from the number held, replacing a refused text.
        _forget_typed();
        Spin::stepBy(steps);
    }

  protected:
    Value valueFromText(const QString& text) const override {
        const auto value = take_number(_range, text);
        return value ? static_cast<Value>(*value) : this->value();
    }

    QString textFromValue(Value value) const override {
        if (_typed && value == _held) {
            return *_typed;
        }
        return field_text(static_cast<double>(value), _range.decimals, this->locale());
    }

  private:
    void _on_edited(const QString& text) {
        if (take_number(_range, text)) {
            _forget_typed();
            return;
        }
        _typed = text;
        _held = this->value();
    }

    void _forget_typed() {
        _typed.reset();
        _set_mark(false);
    }

    void _set_mark(bool on) {
        if (_marked == on) {
            return;
        }
        _marked = on;
        this->setProperty(REFUSED_PROPERTY, on);
        this->setToolTip(on ? QStringLiteral("Нужно ") + range_text() : QString());
        // Style sheets read dynamic properties when the widget is polished.
        this->style()->unpolish(this);
        this->style()->polish(this);
        this->update();
    }

    FieldRange _range;
    std::optional<QString> _typed; // the refused text, while shown
    Value _held{};                 // the number held when it was typed
    bool _marked = false;
};

using NumberField = TypedField<QDoubleSpinBox>;
using WholeField = TypedField<QSpinBox>;

// What the page's check says of the shown fields of `page` that hold a refused text: `heading`,
// then one line for each such field, named by its label, with what it takes. Empty when there
// is none.
QString refusals_message(const QWidget* page, const QString& heading);

} // namespace fervandix::ui
