// Any bytes given to the line-list readers (xlsx and CSV): no crash, and a list that is read
// goes through the column recognition and the row checks, whose records keep the field ranges.

#include "linelist/list_import.h"
#include "models/input_fields.h"

#include "ooxml/package.h"
#include "ooxml/workbook.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace fervandix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    // Input that starts like XML becomes the sheet of a small workbook, so that mutations
    // reach the sheet reader instead of failing the archive's checksums.
    if (!input.empty() && input.front() == '<') {
        static const std::string blank = [] {
            auto made = ooxml::Workbook::blank("Линии");
            return made.ok() ? made.value().save_to_bytes().value() : std::string();
        }();
        auto package = ooxml::Package::open(blank);
        if (!package.ok())
            __builtin_trap();
        package.value().write("xl/worksheets/sheet1.xml", std::move(input));
        input = package.value().save().value();
    }
    auto table = linelist::read_list_bytes(std::move(input));
    if (!table.ok()) {
        if (table.error().message.empty())
            __builtin_trap(); // every refusal says why
        return 0;
    }
    auto mapping = linelist::recognise_columns(table.value());
    if (!mapping.ok() || linelist::refuse_length(table.value(), mapping.value()))
        return 0;
    // The user may point any column at any field.
    linelist::ColumnMapping changed = mapping.value();
    if (!changed.columns.empty())
        linelist::assign(changed, changed.columns.back().column, linelist::ListField::DiameterWall);
    for (const auto* m : {&mapping.value(), &changed}) {
        const auto preview = linelist::check_rows(table.value(), *m, {"Линия 1"});
        for (const auto& seg : preview.records()) {
            const auto& length = models::pipe_field("length_mm");
            const auto& diameter = models::pipe_field("diameter_mm");
            if (seg.length_mm < length.min || seg.length_mm > length.max ||
                seg.diameter_mm < diameter.min || seg.diameter_mm > diameter.max ||
                seg.name.empty() || !models::temperatures_ok(seg))
                __builtin_trap(); // a record that passed the checks breaks them
        }
    }
    return 0;
}
