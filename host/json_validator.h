#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>

namespace kavrel {

// Arrays and objects may nest this deep; one level more is refused.
inline constexpr int kMaxJsonDepth = 10000;

// True when `text` is exactly one JSON value, optionally surrounded by spaces, tabs, carriage
// returns and line feeds. Checks the grammar only: text is not checked as UTF-8, \u escapes may
// name lone surrogates, and numbers have no range limit. Runs in constant stack space.
bool isValidJson(std::string_view text);

// The same check over text that arrives in pieces: feed() each piece in order, then finish().
// A piece may end anywhere, inside a string, an escape, a number or a literal. Keeps nothing of the
// text: its state is a few bytes plus one bit per open container.
class JsonValidator {
 public:
  // Takes the next piece. False once the text can no longer become valid JSON; later pieces are
  // then ignored.
  bool feed(std::string_view piece);
  // True when the pieces fed so far, taken together, are exactly one JSON value.
  bool finish() const;
  bool failed() const { return state_ == State::kFailed; }

 private:
  enum class State : std::uint8_t {
    kValue,         // a value must follow
    kValueOrEnd,    // just after "[": a value or "]"
    kKey,           // just after "," in an object: a key must follow
    kKeyOrEnd,      // just after "{": a key or "}"
    kColon,         // after a key
    kAfterValue,    // a value ended: ",", a closing bracket, or the end of the text
    kString,        // inside a string (a key when inKey_)
    kEscape,        // after a backslash in a string
    kHex,           // inside the four digits of a \u escape
    kWord,          // inside true, false or null
    kMinus,         // a number's leading "-"
    kZero,          // a number whose integer part is "0"
    kInteger,       // in the digits of an integer part
    kDot,           // after the decimal point
    kFraction,      // in the digits of a fraction
    kExponent,      // after "e" or "E"
    kExponentSign,  // after the exponent's sign
    kExponentDigits,
    kFailed,
  };

  State state_ = State::kValue;
  bool inKey_ = false;
  std::uint8_t left_ = 0;  // hex digits of a \u escape still to come
  std::string_view word_;  // the rest of a literal still to come
  int depth_ = 0;
  std::bitset<kMaxJsonDepth> inObject_;  // per open container: an object (set) or an array
};

}  // namespace kavrel
