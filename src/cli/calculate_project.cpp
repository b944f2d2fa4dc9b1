#include "cli/calculate_project.h"

#include "cli/result_json.h"
#include "models/safe_calculation.h"

namespace fervandix::cli {

using Json = nlohmann::ordered_json;

ProjectResults calculate_project(const project::Project& project) {
    return calculate_project(project, false);
}

ProjectResults calculate_project(const project::Project& project, bool explain) {
    ProjectResults out;
    Json pipes = Json::array();
    Json roofs = Json::array();
    // The calculations accept every segment the reader lets through; a refusal (numbers that
    // would need an absurd amount of cable) is still reported per segment, never a crash.
    for (std::size_t i = 0; i < project.pipes.size(); ++i) {
        trace::TraceSink sink;
        const auto calc = models::calculate_pipe(project.pipes[i], explain ? &sink : nullptr);
        if (calc.ok()) {
            pipes.push_back(pipe_result_json(*calc.result));
            if (explain) {
                pipes.back()["trace"] = trace_json(sink.steps());
            }
        } else {
            out.errors.push_back("pipes[" + std::to_string(i) + "]: " + calc.error);
        }
    }
    for (std::size_t i = 0; i < project.roofs.size(); ++i) {
        for (const auto& line : models::consistency_warnings(project.roofs[i])) {
            out.warnings.push_back("roofs[" + std::to_string(i) + "]: " + line);
        }
        trace::TraceSink sink;
        const auto calc = models::calculate_roof(project.roofs[i], explain ? &sink : nullptr);
        if (calc.ok()) {
            roofs.push_back(roof_result_json(*calc.result));
            if (explain) {
                roofs.back()["trace"] = trace_json(sink.steps());
            }
        } else {
            out.errors.push_back("roofs[" + std::to_string(i) + "]: " + calc.error);
        }
    }
    if (out.errors.empty()) {
        out.output = Json::object();
        out.output["pipes"] = std::move(pipes);
        out.output["roofs"] = std::move(roofs);
    }
    return out;
}

} // namespace fervandix::cli
