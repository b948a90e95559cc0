// A Windows program for the test of scripts/wine-run's rerun: it counts its runs in a file
// and fails its first runs, silently or after printing a line.
//
//   fails_first COUNTER_FILE FAILING_RUNS [--print]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  int runs = 0;
  {
    std::ifstream in(argv[1]);
    in >> runs;
  }
  ++runs;
  {
    std::ofstream out(argv[1], std::ios::trunc);
    out << runs << "\n";
  }
  if (runs <= std::atoi(argv[2])) {
    if (argc > 3 && std::strcmp(argv[3], "--print") == 0) std::puts("failing after a line");
    return 3;
  }
  std::printf("run %d\n", runs);
  return 0;
}
