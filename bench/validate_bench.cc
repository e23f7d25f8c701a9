// Validation throughput: reads a JSON file and checks it repeatedly, printing MB/s (10^6 bytes).
//   validate_bench FILE [SECONDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "json_validator.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [SECONDS]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string doc((std::istreambuf_iterator<char>(in)), {});
  double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
  if (!kavrel::isValidJson(doc)) {
    std::fprintf(stderr, "%s is not valid JSON\n", argv[1]);
    return 1;
  }
  using Clock = std::chrono::steady_clock;
  double best = 1e9;  // the fastest pass: the least disturbed by other work on the machine
  int passes = 0;
  Clock::time_point start = Clock::now();
  while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
    Clock::time_point t = Clock::now();
    bool ok = kavrel::isValidJson(doc);
    double d = std::chrono::duration<double>(Clock::now() - t).count();
    if (!ok) return 1;
    if (d < best) best = d;
    ++passes;
  }
  std::printf("validate_bytes=%zu passes=%d best_ms=%.3f mb_per_s=%.0f\n", doc.size(), passes, best * 1e3,
              doc.size() / best / 1e6);
  return 0;
}
