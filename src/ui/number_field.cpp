/*
 * Converts typed text to numbers and builds the Russian texts for values, ranges and refusals.
 * Reading takes a comma or a point whatever the locale, while showing uses the locale's own signs.
 * The range check builds on the plain reading, and the message for a page is gathered from its
 * labels and their buddy fields.
 */
#include "ui/number_field.h"

#include "utils/number_format.h"

#include <QLabel>

#include <charconv>
#include <string>

namespace fervandix::ui {

std::optional<TypedNumber> read_typed_number(const QString& text) {
    const QString trimmed = text.trimmed();
    std::string plain; // ASCII for from_chars: sign, digits, one point
    int index = 0;
    if (!trimmed.isEmpty()) {
        const QChar first = trimmed.front();
        // U+2212 counts as a minus too, because field_text writes the locale's negative sign,
        // which is that character in some locales.
        if (first == u'-' || first == QChar(0x2212)) {
            plain += '-';
            index = 1;
        } else if (first == u'+') {
            index = 1;
        }
    }
    bool separator = false;
    bool digits = false;
    int decimals = 0;
    int zeros = 0; // trailing zeros after the separator, which do not count as decimals
    for (; index < trimmed.size(); ++index) {
        const QChar c = trimmed.at(index);
        if (c >= u'0' && c <= u'9') {
            plain += char(c.unicode());
            digits = true;
            if (separator) {
                // A nonzero digit resets the run, so only zeros at the very end are discounted:
                // "1,050" has three digits after the separator and one trailing zero, giving 2
                // decimals.
                zeros = c == u'0' ? zeros + 1 : 0;
                ++decimals;
            }
        } else if ((c == u',' || c == u'.') && !separator) {
            plain += '.';
            separator = true;
        } else {
            // A second separator, an inner space or an exponent letter refuses the whole text.
            return std::nullopt;
        }
    }
    // Empty text, a lone sign or a lone separator ends here, so plain has a last character to look
    // at below.
    if (!digits) {
        return std::nullopt;
    }
    if (plain.back() == '.') {
        plain.pop_back(); // "5." is five, as it is while being typed
    }
    double value = 0.0;
    const char* begin = plain.data();
    const char* end = plain.data() + plain.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    // Adding 0.0 turns the negative zero read from "-0" into plain zero.
    return TypedNumber{value + 0.0, decimals - zeros};
}

std::optional<double> take_number(const FieldRange& range, const QString& text) {
    const auto number = read_typed_number(text);
    // Both bounds are allowed values. Excess decimals are refused, not rounded: with one decimal
    // permitted, "2,50" passes and "2,55" does not.
    if (!number || number->decimals > range.decimals || number->value < range.min ||
        number->value > range.max) {
        return std::nullopt;
    }
    return number->value;
}

QString field_text(double value, int decimals, const QLocale& locale) {
    QString shown = QString::fromStdString(numfmt::trimmed(value, decimals));
    // Must run before the point is swapped for the locale's separator, or a fraction could get a
    // second ending.
    if (decimals > 0 && !shown.contains(u'.')) {
        shown += QStringLiteral(".0");
    }
    if (shown.startsWith(u'-')) {
        shown.replace(0, 1, locale.negativeSign());
    }
    return shown.replace(u'.', locale.decimalPoint());
}

QString describe_range(const FieldRange& range, const QLocale& locale) {
    const auto bound = [&](double x) { return field_text(x, range.decimals, locale); };
    const QString span =
        QStringLiteral(" от ") + bound(range.min) + QStringLiteral(" до ") + bound(range.max);
    if (range.decimals == 0) {
        return QStringLiteral("целое число") + span;
    }
    return QStringLiteral("число") + span + QStringLiteral(", не более ") +
           QString::number(range.decimals) +
           (range.decimals == 1 ? QStringLiteral(" знака") : QStringLiteral(" знаков")) +
           QStringLiteral(" после запятой");
}

QString refusals_message(const QWidget* page, const QString& heading) {
    QString message;
    // Labels come in the order the page was built, which is the reading order.
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        QWidget* field = label->buddy();
        const auto* number = dynamic_cast<const RefusingField*>(field);
        // A label without a buddy gives null here and is skipped. Visibility is asked relative to
        // the page, so fields of a page not currently on screen still count.
        if (number == nullptr || !field->isVisibleTo(page)) {
            continue;
        }
        const auto typed = number->refused_text();
        if (!typed) {
            continue;
        }
        QString name = label->text();
        if (name.endsWith(u':')) {
            name.chop(1);
        }
        const QString said = typed->trimmed().isEmpty()
                                 ? QStringLiteral(" не заполнено")
                                 : QStringLiteral(" не принимает «") + *typed + QStringLiteral("»");
        message += QStringLiteral("\nПоле «") + name + QStringLiteral("»") + said +
                   QStringLiteral(": нужно ") + number->range_text() + QStringLiteral(".");
    }
    return message.isEmpty() ? QString() : heading + message;
}

} // namespace fervandix::ui
