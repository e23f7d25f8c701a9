#include <array>
#include <string_view>

#include "program_version.h"

namespace kavrel {
namespace {

constexpr std::string_view kMarkName = "KavrelProgramVersion=";
constexpr std::size_t kMarkSize = kMarkName.size() + kProgramVersionText.size() + 1;

constexpr std::array<char, kMarkSize> makeMark() {
  std::array<char, kMarkSize> mark{};
  std::size_t i = 0;
  for (char c : kMarkName) mark[i++] = c;
  for (char c : kProgramVersionText) mark[i++] = c;
  mark[i] = '\n';
  return mark;
}

}  // namespace

// The build's version as one run of bytes in the program file, "KavrelProgramVersion=1.0.0\n", so that
// another copy of the program can tell which version a program file is without starting it.
extern const std::array<char, kMarkSize> kVersionMark;
const std::array<char, kMarkSize> kVersionMark = makeMark();

std::string_view versionMark() { return {kVersionMark.data(), kVersionMark.size()}; }

}  // namespace kavrel
