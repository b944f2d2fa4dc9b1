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
// - ending in a run of digits ("L-010", "Линия 9", "Т1-01"): the text before the run followed by
//   one more than the highest number of the stored names "text<digits>" ("text" alone counting
//   as 1 when the digits follow a blank), written with at least as many digits as the run had:
//   "L-010" → "L-011", "L-099" → "L-100", "L-999" → "L-1000";
// - otherwise the text, a space and one more than the highest number of the stored names
//   "text N" ("text" alone counting as 1).
// The series are compared exactly, as stored; a proposal that a stored name takes anyway (in
// another letter case) counts on until it is free.
std::string propose_segment_name(std::string_view current, const std::vector<std::string>& names);

// The name a copy of the segment `name` gets: its trailing number counted up, keeping its width,
// until no stored name takes it ("Линия 7" → "Линия 8", "L-010" → "L-011"); a name without a
// number continues with " 2" ("Линия" → "Линия 2", then " 3"…). Taken is as is_name_taken says.
std::string next_free_name(std::string_view name, const std::vector<std::string>& names);

// True when another stored name equals `name` trimmed and lower-cased. `exclude` leaves out the
// segment being edited.
bool is_name_taken(std::string_view name, const std::vector<std::string>& names,
                   std::optional<std::size_t> exclude = std::nullopt);

// The refusal of a taken name: "Участок с названием «name» уже существует."
std::string duplicate_name_text(std::string_view name);

} // namespace fervandix::names
