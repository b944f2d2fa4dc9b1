/*
 * Runs each pipe and roof segment through its calculator in list order and gathers results, trace
 * steps and roof warnings, so that one index leads to both the result and the steps of a segment.
 */
#include "models/project_calculation.h"

namespace fervandix::models {

ProjectCalculation calculate_project(const std::vector<Segment>& pipes,
                                     const std::vector<RoofSegment>& roofs, bool with_steps) {
    ProjectCalculation out;
    out.pipes.reserve(pipes.size());
    out.roofs.reserve(roofs.size());
    out.pipe_steps.resize(pipes.size());
    out.roof_steps.resize(roofs.size());
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        // A fresh sink per segment keeps its steps apart from its neighbours'; when steps are not
        // wanted it is not passed on and stays empty.
        trace::TraceSink sink;
        out.pipes.push_back(calculate_pipe(pipes[i], with_steps ? &sink : nullptr));
        out.pipe_steps[i] = sink.steps();
    }
    for (std::size_t i = 0; i < roofs.size(); ++i) {
        for (const auto& line : consistency_warnings(roofs[i])) {
            out.warnings.push_back("roofs[" + std::to_string(i) + "]: " + line);
        }
        trace::TraceSink sink;
        out.roofs.push_back(calculate_roof(roofs[i], with_steps ? &sink : nullptr));
        out.roof_steps[i] = sink.steps();
    }
    return out;
}

PipeResults calculate_pipes(const std::vector<Segment>& pipes) {
    return calculate_project(pipes, {}).pipes;
}

RoofResults calculate_roofs(const std::vector<RoofSegment>& roofs) {
    return calculate_project({}, roofs).roofs;
}

} // namespace fervandix::models
