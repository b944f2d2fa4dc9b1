#pragma once

#include "models/data_models.h"
#include "ooxml/result.h"

#include <string>
#include <vector>

// A project's pipes as a line list workbook, in exactly the layout the import reads: one header
// row with the fields' labels and their units, one row per segment with every input field, in
// the units the records hold (lengths in millimetres, the burial depth in metres). Exported,
// edited in a spreadsheet program and imported into an empty project, a list gives the same
// segments again.
namespace fervandix::linelist {

// The title of the list's only sheet.
inline constexpr std::string_view LIST_SHEET_TITLE = "Линии";

ooxml::Result<std::string> line_list_bytes(const std::vector<models::Segment>& pipes);

// The same list as tab-separated text with its header row, what a spreadsheet program makes a
// table of when it is pasted: numbers in their shortest exact form with a decimal comma (what a
// Russian spreadsheet program reads as a number; the import reads either), a field holding a
// quote, tab or line break in double quotes. One line per row, each ended by a line break.
std::string line_list_tsv(const std::vector<models::Segment>& pipes);

// Written through a temporary file renamed over `path`. The error's message is Russian and
// ready to show; a file that could not be written carries the file layer's error, whose kind
// tells a lack of rights or a file held by another program from the rest.
ooxml::Status save_line_list_file(const std::string& path,
                                  const std::vector<models::Segment>& pipes);
// The second half of that: `bytes` from `line_list_bytes`, written or its error passed on (a
// caller that may be stopped makes the list first and writes nothing when stopped).
ooxml::Status save_line_list_bytes(const std::string& path,
                                   const ooxml::Result<std::string>& bytes);

} // namespace fervandix::linelist
