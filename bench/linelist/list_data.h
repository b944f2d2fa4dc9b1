/*
 * Makes a list of pipe segments from a small pseudo-random generator with a fixed seed, so each
 * call returns the same values and runs can be compared.
 */
#pragma once

// The 5 000 lines the line-list benchmarks import: every field given, lengths and temperatures
// with fractions so that the numbers take their long spellings, names of the usual length.

#include "config/constants.h"
#include "models/data_models.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fervandix::bench {

inline constexpr int LIST_ROWS = 5000;

inline std::vector<models::Segment> list_pipes() {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    // A linear congruential step modulo 2^64; unsigned overflow wraps by definition. The low bits
    // of such a generator repeat quickly, so the top 31 are used. The result is a whole number
    // from 0 to n - 1.
    const auto next = [&state](std::uint64_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>((state >> 33) % n);
    };
    std::vector<models::Segment> pipes;
    pipes.reserve(LIST_ROWS);
    for (int i = 0; i < LIST_ROWS; ++i) {
        // Drawn first because the product temperature below is built on it: a draw of 7 gives 8.5
        // degrees, and the maximum is then 8.5 to 98.5.
        const double t_req = 5.0 + 0.5 * next(80);
        const int material = static_cast<int>(next(5));
        // Braced initialisers are evaluated in order, so the draws are too. Adding or moving one
        // changes the values that follow.
        pipes.push_back(
            models::default_segment("Линия " + std::to_string(i + 1) + "-ГВС")
                .with({.diameter_mm = 15.0 + 0.1 * next(10000),
                       .length_mm = 1000.0 + 1.0 / 3.0 * next(600000),
                       .wall_mm = 2.0 + 0.5 * next(10),
                       .ins_material = std::string(config::INSULATION_MATERIALS[material]),
                       .ins_thick_mm = 20.0 + 5.0 * next(20),
                       .ins_lambda = 0.03 + 0.001 * next(30),
                       .t_req = t_req,
                       .t_prod_max = t_req + 10.0 * next(10),
                       .t_env_min = -10.0 - next(50),
                       .jacket = std::string(config::JACKET_TYPES[i % 2]),
                       .strands = static_cast<int>(next(3)) + 1,
                       .valves = next(5),
                       .supports = next(40),
                       .drains = next(3)}));
    }
    return pipes;
}

} // namespace fervandix::bench
