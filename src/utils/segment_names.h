#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Naming of pipe and roof segments: the name proposed for the next segment and the test for a
// name that is already taken. Both workspaces follow the same rules.
namespace fervandix::names {

// "Участок " followed by segment_count + 1: the name a segment gets when none was entered.
std::string default_segment_name(std::size_t segment_count);

// The entered name trimmed, or default_segment_name(segment_count) when nothing but white space
// was entered.
std::string name_or_default(std::string_view entered, std::size_t segment_count);

// Proposes the next name from the text in the name field (`current`, as typed) and the names of
// the stored segments:
// - empty or beginning with "Участок ": "Участок " and the smallest number from 1 not used by a
//   stored "Участок N";
// - only digits (after trimming): the digits, a space and the smallest number from 1 not ending a
//   stored name that begins with those digits (or equals them numerically);
// - otherwise the text without a trailing " N", a space and one more than the highest number of
//   the stored names "text N" ("text" alone counting as 1).
// Names are compared exactly, as stored.
std::string propose_segment_name(std::string_view current, const std::vector<std::string>& names);

// True when another stored name equals `name` trimmed and lower-cased. `exclude` leaves out the
// segment being edited.
bool is_name_taken(std::string_view name, const std::vector<std::string>& names,
                   std::optional<std::size_t> exclude = std::nullopt);

// The refusal of a taken name: "Участок с названием «name» уже существует."
std::string duplicate_name_text(std::string_view name);

} // namespace fervandix::names
