#include "cli/calculate_project.h"

#include "cli/result_json.h"
#include "models/project_calculation.h"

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
    const models::ProjectCalculation calculated =
        models::calculate_project(project.pipes, project.roofs, explain);
    out.warnings = calculated.warnings;
    for (std::size_t i = 0; i < calculated.pipes.size(); ++i) {
        const auto& calc = calculated.pipes[i];
        if (calc.ok()) {
            pipes.push_back(pipe_result_json(*calc.result));
            if (explain) {
                pipes.back()["trace"] = trace_json(calculated.pipe_steps[i]);
            }
        } else {
            out.errors.push_back("pipes[" + std::to_string(i) + "]: " + calc.error);
        }
    }
    for (std::size_t i = 0; i < calculated.roofs.size(); ++i) {
        const auto& calc = calculated.roofs[i];
        if (calc.ok()) {
            roofs.push_back(roof_result_json(*calc.result));
            if (explain) {
                roofs.back()["trace"] = trace_json(calculated.roof_steps[i]);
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
