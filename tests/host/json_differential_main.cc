// json_differential: compares the JSON validator with an independent parser on generated and
// mutated bodies.
//
//   json_differential [--seed N] [--count N] [--first N] [--out DIR]   a run of bodies
//   json_differential FILE...                                          the given bodies alone
//
// Without --seed a seed is drawn and printed. A disagreement is written to DIR (default ".") as
// disagreement-SEED-INDEX.json and makes the exit status 1; `--first INDEX --count 1` with the same
// seed makes that body again.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include "json_differential.h"
#include "json_validator.h"

namespace {

using namespace kavrel;

int checkFiles(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << argv[i] << ": cannot be read\n";
      return 2;
    }
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool expected = fuzz::referenceAccepts(body), got = isValidJson(body);
    std::cout << argv[i] << ": reference " << (expected ? "valid" : "invalid") << ", validator "
              << (got ? "valid" : "invalid") << '\n';
    if (expected != got) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = std::random_device{}() ^ (std::uint64_t{std::random_device{}()} << 32);
  std::uint64_t count = 1'000'000, first = 0;
  std::string out = ".";
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    auto option = [&](const char* name) { return std::strcmp(argv[i], name) == 0 && i + 1 < argc; };
    if (option("--seed")) {
      seed = std::strtoull(argv[++i], nullptr, 0);
    } else if (option("--count")) {
      count = std::strtoull(argv[++i], nullptr, 0);
    } else if (option("--first")) {
      first = std::strtoull(argv[++i], nullptr, 0);
    } else if (option("--out")) {
      out = argv[++i];
    } else if (argv[i][0] == '-') {
      std::cerr << "unknown option " << argv[i] << '\n';
      return 2;
    } else {
      ++files;
    }
  }
  if (files > 0) return checkFiles(argc, argv);

  std::cout << "seed=" << seed << " first=" << first << " count=" << count << std::endl;
  auto report = [&](std::uint64_t index, const std::string& body, bool expected) {
    std::string path = out + "/disagreement-" + std::to_string(seed) + "-" + std::to_string(index) + ".json";
    std::ofstream(path, std::ios::binary) << body;
    std::cout << "DISAGREEMENT body " << index << " (" << body.size() << " bytes): reference says "
              << (expected ? "valid" : "invalid") << ", written to " << path << std::endl;
  };
  auto validator = [](std::string_view body) { return isValidJson(body); };

  // In slices, so a long run shows that it is alive.
  const auto start = std::chrono::steady_clock::now();
  fuzz::RunStats total;
  constexpr std::uint64_t kSlice = 1'000'000;
  for (std::uint64_t done = 0; done < count;) {
    std::uint64_t n = std::min(kSlice, count - done);
    fuzz::RunStats s = fuzz::runDifferential(seed, first + done, n, validator, report);
    total.bodies += s.bodies;
    total.valid += s.valid;
    total.disagreements += s.disagreements;
    total.bytes += s.bytes;
    done += n;
    if (count > kSlice) std::cerr << "  " << done << " bodies, " << total.disagreements << " disagreements\n";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::cout << "bodies=" << total.bodies << " valid=" << total.valid << " invalid=" << total.bodies - total.valid
            << " bytes=" << total.bytes << " disagreements=" << total.disagreements << " seconds=" << seconds
            << " seed=" << seed << std::endl;
  if (total.disagreements > 0) return 1;
  // A generator that drifts to nearly all-valid or all-invalid bodies would compare very little.
  if (total.bodies >= 1000 && (total.valid < total.bodies / 10 || total.valid > total.bodies - total.bodies / 10)) {
    std::cout << "the bodies are too one-sided to compare much: " << total.valid << " of " << total.bodies
              << " valid\n";
    return 1;
  }
  return 0;
}
