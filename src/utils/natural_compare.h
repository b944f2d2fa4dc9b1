#pragma once

#include <string_view>

namespace fervandix::text {

// Orders names as a person reads them: runs of ASCII digits compare by their value ("Линия 2"
// before "Линия 10", "L-010" beside "L-10"), everything else letter by letter with case ignored
// (ASCII and Cyrillic, Ё right after Е, as in the alphabet). Names equal in that reading are
// told apart by fewer leading zeros first, then by their bytes, so that only identical texts
// compare equal and a sort by it never depends on where the rows started.
//
// Negative when a comes first, positive when b does, 0 for identical texts. Invalid UTF-8 bytes
// compare as themselves.
int natural_compare(std::string_view a, std::string_view b);

} // namespace fervandix::text
