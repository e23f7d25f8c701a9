#pragma once

#include <optional>

#include "takeover.h"

namespace kavrel {

// A holder of the port played by the test: which version serves, whether it steps down and frees the port.
class FakeHolder : public PortHolder {
 public:
  bool serving = false;
  std::optional<Version> version;
  bool agrees = true;
  bool frees = true;
  int stepDowns = 0;

  bool oursServing(std::optional<Version>* out) override {
    *out = version;
    return serving;
  }
  bool stepDown() override {
    ++stepDowns;
    if (agrees) serving = false;
    return agrees;
  }
  bool waitUntilFree(std::chrono::milliseconds) override { return frees && !serving; }
};

}  // namespace kavrel
