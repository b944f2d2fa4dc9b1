#pragma once

#include "documents/export_common.h"
#include "models/data_models.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The questionnaire ("Опросный лист"): the input data of one pipe segment in a word document.
namespace fervandix::documents {

inline constexpr std::array<std::string_view, 26> QUESTIONNAIRE_LABELS = {
    "Наименование:",
    "Диаметр:",
    "Длина:",
    "Толщина стенки:",
    "Теплоизоляция:",
    "Толщина теплоизоляции:",
    "Коэффициент теплопроводности:",
    "Методика расчёта теплопотерь:",
    "Скорость ветра:",
    "Покрытие изоляции:",
    "Требуемая температура продукта:",
    "Максимально допустимая температура продукта:",
    "Минимальная температура окружающей среды:",
    "Максимальная температура окружающей среды:",
    "Пропарка:",
    "Минимальная температура включения:",
    "Требуемая оболочка:",
    "Коэффициент запаса:",
    "Количество нитей:",
    "2 нити одним проходом:",
    "Коэффициент спиральности:",
    "Глубина прокладки в грунте:",
    "Задвижки/арматура:",
    "Опоры:",
    "Фланцы:",
    "Спускники:",
};

// The file name of the fallback document in the temporary folder.
inline constexpr std::string_view FALLBACK_QUESTIONNAIRE = "questionnaire_min_template.docx";

// (label, value text) in label order: the entered values of `segment`, with the strands and the
// spiral factor the calculation used (`used`) and what was entered beside them when they differ.
std::vector<std::pair<std::string, std::string>>
questionnaire_values(const models::Segment& segment, const models::Segment& used);

// Puts `value` into the paragraph after every body paragraph whose trimmed text is `label`, and
// into the first paragraph of the cell to the right of every table cell paragraph that is (or,
// without such a cell, into the next paragraph of the same cell). The first error of the layer
// is returned.
ooxml::Status replace_after_label(ooxml::Document& document, std::string_view label,
                                  std::string_view value);

// Times New Roman 14 pt in the "Normal" style and on every run of the body and the top-level
// tables; a run that refuses is left as it is.
void _enforce_doc_font(ooxml::Document& document);

// The template's path, or the path of a fallback document made now in `temp_dir`: the labels,
// each followed by an empty paragraph for its value.
struct TemplatePath {
    std::optional<std::filesystem::path> path;
    std::optional<Failure> failure;
};
TemplatePath _get_template_or_make_default(const std::filesystem::path& assets_dir,
                                           const std::filesystem::path& temp_dir);

// The filled questionnaire; `result_used` is the calculation's segment of one section when
// there is one.
Built<ooxml::Document> build_questionnaire(const models::Segment& segment,
                                           const std::optional<models::Segment>& result_used,
                                           const std::filesystem::path& assets_dir,
                                           const std::filesystem::path& temp_dir);

// The system's temporary folder (empty when there is none).
std::filesystem::path system_temp_dir();

} // namespace fervandix::documents
