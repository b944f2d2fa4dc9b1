/*
 * Turns a project that has been read into JSON results in two passes. The first calculates the
 * segments and collects results or error lines; a single refusal ends the work there, with errors
 * and warnings but no output. The second builds the cabinets over the whole project and deals
 * their circuits back to the segments they came from, which works only while segments, results and
 * cabinet circuits share one order.
 */
#include "cli/calculate_project.h"

#include "cli/result_json.h"
#include "models/circuit_schedule.h"
#include "models/project_calculation.h"

namespace fervandix::cli {

using Json = nlohmann::ordered_json;

ProjectResults calculate_project(const project::Project& project) {
    return calculate_project(project, false);
}

namespace {

// Hands out the cabinet's circuits segment by segment, in the order the cabinet holds them.
class CircuitCursor {
  public:
    explicit CircuitCursor(const schedule::Cabinet* cab) : cab_(cab) {}

    // Takes the next `count` circuits and moves on: counts of 2, 0 and 3 give circuits 0–1, none,
    // and 2–4. The caller must not ask for more than are left, as the range is not checked here.
    // Without a cabinet each call gives an empty list.
    std::vector<schedule::Circuit> next(std::size_t count) {
        std::vector<schedule::Circuit> out;
        if (cab_ == nullptr) {
            return out;
        }
        const auto begin = cab_->circuits.begin() + static_cast<std::ptrdiff_t>(at_);
        out.assign(begin, begin + static_cast<std::ptrdiff_t>(count));
        at_ += count;
        return out;
    }

  private:
    const schedule::Cabinet* cab_;
    std::size_t at_ = 0;
};

// Null when the schedule has no cabinet of that kind. The pointer leads into `cabs`, so the vector
// must outlive it unchanged.
const schedule::Cabinet* find_cabinet(const std::vector<schedule::Cabinet>& cabs,
                                      schedule::CabinetKind kind) {
    for (const auto& cab : cabs) {
        if (cab.kind == kind) {
            return &cab;
        }
    }
    return nullptr;
}

// Puts the circuits before the trace, and with `explain` one step per circuit after it.
void add_circuits(Json& result, const std::vector<schedule::Circuit>& circuits, bool explain) {
    Json list = Json::array();
    for (const auto& c : circuits) {
        list.push_back(circuit_json(c));
    }
    // The JSON keeps its keys in insertion order, so an existing trace is lifted out and put back
    // after the circuits to stay last.
    Json trace;
    const bool traced = result.contains("trace");
    if (traced) {
        trace = std::move(result["trace"]);
        result.erase("trace");
    }
    result["circuits"] = std::move(list);
    if (explain) {
        trace::TraceSink sink;
        schedule::explain_circuits(circuits, sink);
        Json steps = trace_json(sink.steps());
        // Without this the trace would be null, not an empty list, when the circuits give no
        // steps.
        if (!traced) {
            trace = Json::array();
        }
        for (auto& step : steps) {
            trace.push_back(std::move(step));
        }
    }
    if (traced || explain) {
        result["trace"] = std::move(trace);
    }
}

} // namespace

ProjectResults calculate_project(const project::Project& project, bool explain) {
    ProjectResults out;
    Json pipes = Json::array();
    Json roofs = Json::array();
    std::vector<models::CalcResult> pipe_results;
    // The calculations accept every segment the reader lets through; a refusal (numbers that
    // would need an absurd amount of cable) is still reported per segment, never a crash.
    const models::ProjectCalculation calculated =
        models::calculate_project(project.pipes, project.roofs, explain);
    out.warnings = calculated.warnings;
    for (std::size_t i = 0; i < calculated.pipes.size(); ++i) {
        const auto& calc = calculated.pipes[i];
        if (calc.ok()) {
            pipes.push_back(pipe_result_json(*calc.result));
            pipe_results.push_back(*calc.result);
            if (explain) {
                // Steps are indexed by segment, results by success: with segment 0 refused, the
                // result of segment 1 is pipes[0], yet its steps are pipe_steps[1].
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
    // A refusal leaves gaps in the lists, and pipe_results[i] would no longer belong to
    // project.pipes[i] in the loops below.
    if (!out.errors.empty()) {
        return out;
    }
    // Every segment calculated, so the roof circuits split exactly as the results did.
    const std::vector<schedule::Cabinet> cabinets =
        schedule::build_schedule(project.pipes, pipe_results, project.roofs);
    CircuitCursor pipe_cursor(find_cabinet(cabinets, schedule::CabinetKind::Pipes));
    for (std::size_t i = 0; i < project.pipes.size(); ++i) {
        // The cabinet does not mark where a segment ends, so the count is worked out again. It
        // must agree with what build_schedule put in, or the following segments get their
        // neighbours' circuits.
        const auto count = schedule::pipe_circuits(project.pipes[i], pipe_results[i]).size();
        add_circuits(pipes[i], pipe_cursor.next(count), explain);
    }
    CircuitCursor roof_cursor(find_cabinet(cabinets, schedule::CabinetKind::Roofs));
    for (std::size_t i = 0; i < project.roofs.size(); ++i) {
        const auto count = schedule::roof_circuits(project.roofs[i]).size();
        add_circuits(roofs[i], roof_cursor.next(count), explain);
    }
    Json cabinet_list = Json::array();
    for (const auto& cab : cabinets) {
        cabinet_list.push_back(cabinet_json(cab));
    }
    out.output = Json::object();
    out.output["pipes"] = std::move(pipes);
    out.output["roofs"] = std::move(roofs);
    out.output["cabinets"] = std::move(cabinet_list);
    return out;
}

} // namespace fervandix::cli
