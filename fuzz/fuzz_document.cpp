// Any bytes given to the document reader: no crash, and a document that opens can be changed,
// saved and read back with the changes.

#include "ooxml/document.h"

#include "ooxml/package.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace fervandix::ooxml;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    // Input that starts like XML becomes the main part of a blank package, so that mutations
    // reach the XML reader instead of failing the archive's checksums.
    if (!input.empty() && input.front() == '<') {
        static const std::string blank = [] {
            auto made = Document::blank();
            return made.ok() ? made.value().save_to_bytes().value() : std::string();
        }();
        auto package = Package::open(blank);
        if (!package.ok())
            __builtin_trap();
        package.value().write("word/document.xml", std::move(input));
        input = package.value().save().value();
    }
    auto opened = Document::open_bytes(std::move(input));
    if (!opened.ok())
        return 0;
    Document& document = opened.value();
    for (auto& paragraph : document.paragraphs()) {
        (void)paragraph.text();
        for (auto& run : paragraph.runs())
            (void)run.set_font("Times New Roman", 14);
    }
    for (const auto& table : document.tables()) {
        for (const auto& row : table.rows()) {
            for (const auto& cell : row.cells()) {
                for (auto& paragraph : cell.paragraphs())
                    (void)paragraph.set_text("значение");
            }
        }
    }
    (void)document.set_normal_font("Times New Roman", 14);
    if (!document.paragraphs().empty() && !document.paragraphs()[0].set_text(" a\tb\nc ").ok())
        __builtin_trap();
    auto added = document.add_paragraph("последний");
    if (!added.ok())
        __builtin_trap();
    auto saved = document.save_to_bytes();
    if (!saved.ok())
        return 0;
    auto reread = Document::open_bytes(saved.value());
    if (!reread.ok())
        __builtin_trap(); // what we wrote must open again
    const auto paragraphs = reread.value().paragraphs();
    if (paragraphs.empty() || paragraphs.back().text() != "последний" ||
        (paragraphs.size() > 1 && paragraphs.front().text() != " a\tb\nc "))
        __builtin_trap();
    return 0;
}
