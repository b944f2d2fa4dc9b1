#pragma once

#include <QString>

// Texts both workspaces show, each written once.
namespace fervandix::ui::texts {

inline QString error_title() {
    return QStringLiteral("Ошибка");
}
inline QString calculation_error_title() {
    return QStringLiteral("Ошибка расчёта");
}
inline QString success_title() {
    return QStringLiteral("Успех");
}

// The page buttons of the bottom bar.
inline QString next_page() {
    return QStringLiteral("Далее →");
}
inline QString previous_page() {
    return QStringLiteral("← Назад");
}
inline QString back_to_sizes() {
    return QStringLiteral("← Назад к размерам");
}

// The specification export, the one export both workspaces offer.
inline QString spec_button() {
    return QStringLiteral("Скачать спецификацию");
}
inline QString spec_title() {
    return QStringLiteral("Экспорт спецификации");
}
inline QString spec_question() {
    return QStringLiteral("Экспортировать спецификацию только для выбранного участка или для "
                          "всех участков одним файлом?");
}
inline QString spec_saved() {
    return QStringLiteral("Файл спецификации сохранён:\n");
}
inline QString spec_all_saved() {
    return QStringLiteral("Сводная спецификация сохранена:\n");
}

} // namespace fervandix::ui::texts
