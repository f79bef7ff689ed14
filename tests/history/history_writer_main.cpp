// A process of its own that records COUNT runs in the history at DIR, one commit each, as another
// cpe-configure would: for the test of two processes writing one history.
#include <cstdlib>
#include <iostream>

#include "history/history_store.h"
#include "support/history_runs.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: history_writer DIR WORKSTATION FIRST COUNT\n";
    return 2;
  }
  try {
    cpe::HistoryStore store = cpe::HistoryStore::open_or_create(argv[1]);
    const unsigned first = static_cast<unsigned>(std::atoi(argv[3]));
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
      cpe::RunRecord run = cpe::testing::sample_run(argv[2], first + static_cast<unsigned>(i),
                                                    cpe::testing::utc(2024, 5, 1, 10, 0, i));
      store.commit(std::span(&run, 1));
    }
  } catch (const std::exception& e) {
    std::cerr << "history_writer: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
