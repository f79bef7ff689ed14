// Speed of the pure part of a run: extracting every section of a full sheet, assembling the
// section texts and cutting them into commands.
#include <benchmark/benchmark.h>

#include <sstream>

#include "core/extraction.h"
#include "core/layouts.h"
#include "core/models.h"
#include "core/run_state.h"
#include "core/run_target.h"
#include "core/section_text.h"

namespace {

cpe::Grid full_sheet() {
  cpe::Grid grid(200);
  for (std::size_t r = 0; r < grid.size(); ++r) {
    grid[r] = {"A" + std::to_string(r + 1), "B", "C", "D", "true", "comment " + std::to_string(r)};
  }
  return grid;
}

void BM_AssembleAllSectionsV4(benchmark::State& bench) {
  const cpe::Grid grid = full_sheet();
  std::ostringstream console;
  for (auto _ : bench) {
    cpe::RunState state;
    cpe::choose_layout(
        {.practice = cpe::Practice::v4, .device = &cpe::model_row(cpe::kZyxelAX7501)}, state);
    std::size_t commands = 0;
    for (const auto& [prefix, section] : state.traversal_dict) {
      const cpe::ValueList values = cpe::assign_customer_config(section.start, section.end, 1, grid,
                                                                section.comment_rows, console);
      const std::string text = cpe::set_section("", values, section.functions, state, console);
      commands += cpe::split_commands(text).size();
    }
    benchmark::DoNotOptimize(commands);
    console.str("");
  }
}
BENCHMARK(BM_AssembleAllSectionsV4);

}  // namespace
