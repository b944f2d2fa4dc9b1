// Any bytes given to the project reader: no crash, and every project it accepts is written and
// read back to the same records and the same text.

#include "project/project_reader.h"
#include "project/project_writer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace fervandix::project;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const ProjectReading first = read_project_text(input);
    if (!first.errors.empty()) {
        if (!(first.project == Project{}))
            __builtin_trap(); // a refusal never hands out a part of the project
        return 0;
    }
    const std::string text = project_to_text(first.project);
    const ProjectReading second = read_project_text(text);
    if (!second.errors.empty() || !(second.project == first.project))
        __builtin_trap();
    if (project_to_text(second.project) != text)
        __builtin_trap();
    return 0;
}
