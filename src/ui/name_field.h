#pragma once

class QLineEdit;

namespace fervandix::ui {

// Keeps a segment name field to what a project file takes: tabs and line breaks typed, pasted or
// dropped into it become spaces and other control characters are dropped, as they arrive. A
// name from a spreadsheet cell or a line of text can then be saved and recovered like any other.
void keep_name_clean(QLineEdit* field);

} // namespace fervandix::ui
