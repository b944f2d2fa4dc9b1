#pragma once

#include "documents/export_common.h"
#include "models/circuit_schedule.h"
#include "ooxml/workbook.h"

#include <vector>

// The cabinet's circuit schedule as a workbook: for every cabinet its circuits (number, segment,
// section, cable, length, power, starting current, breaker, RCD, phase), its totals and its
// phases. The engineer orders the cabinet from it, so it is a plain table of values that opens
// anywhere; no template is needed.
namespace fervandix::documents {

inline constexpr std::string_view SCHEDULE_SHEET = "Щит";

// Column headings of the circuit rows, left to right from column A.
inline constexpr std::array<std::string_view, 10> SCHEDULE_HEADINGS{"№",
                                                                    "Участок",
                                                                    "Секция",
                                                                    "Марка кабеля",
                                                                    "Длина кабеля, м",
                                                                    "Мощность, Вт",
                                                                    "Пусковой ток, А",
                                                                    "Автомат, А",
                                                                    "УЗО, мА",
                                                                    "Фаза"};

Built<ooxml::Workbook> build_schedule_workbook(const std::vector<schedule::Cabinet>& cabinets);

} // namespace fervandix::documents
