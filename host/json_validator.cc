/*
 * Checks JSON grammar with a state machine driven by bytes instead of recursion, so deep nesting
 * cannot exhaust the stack. Each call resumes from the saved state: the branch for that state
 * consumes bytes and stores the next one, and the final check decides whether stopping there
 * leaves one complete value. A depth counter and a bit set act as the container stack, telling a
 * comma or closing bracket what it belongs to. A failure is final for the object.
 */
#include "json_validator.h"

#include <bit>
#include <cstring>

namespace kavrel {

namespace {

using Byte = unsigned char;

bool isSpace(Byte c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(Byte c) { return c >= '0' && c <= '9'; }
bool isHex(Byte c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Eight bytes at a time: the offset of the first byte that needs a closer look inside a string (a
// quote, a backslash or a control character), or 8 when there is none. Each mask below has its
// lowest set bit exactly at the first matching byte (borrows only run upwards), so on a
// little-endian machine the lowest bit of their union finds it.
int firstSpecial(const Byte* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  auto zeroBytes = [&](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  // `~v` drops bytes of 0x80 and above, so UTF-8 text such as 0xC3 is not taken for a control
  // character and stays on the fast path.
  std::uint64_t below20 = (v - kOnes * 0x20) & ~v & kHigh;
  std::uint64_t mask = zeroBytes(v ^ (kOnes * '"')) | zeroBytes(v ^ (kOnes * '\\')) | below20;
  if (mask == 0) return 8;
  // A match sets the top bit of its byte: a quote at offset 2 sets bit 23, and 23 / 8 gives 2.
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(mask) / 8;
  for (int i = 0; i < 8; ++i)
    if (p[i] == '"' || p[i] == '\\' || p[i] < 0x20) return i;
  return 8;
}

const Byte* skipDigits(const Byte* p, const Byte* end) {
  while (p != end && isDigit(*p)) ++p;
  return p;
}

}  // namespace

bool isValidJson(std::string_view text) {
  JsonValidator v;
  // The result can be ignored because finish() also returns false in the failed state.
  v.feed(text);
  return v.finish();
}

// One state per place in the grammar where a piece may end. Each state takes as many bytes as it
// can in a loop of its own (string bodies and digits are most of a document), and a byte that ends
// a number is looked at again by the state after it.
bool JsonValidator::feed(std::string_view piece) {
  const Byte* p = reinterpret_cast<const Byte*>(piece.data());
  const Byte* const end = p + piece.size();
  while (p != end) {
    switch (state_) {
      case State::kValue:
      case State::kValueOrEnd:
      case State::kKey:
      case State::kKeyOrEnd:
      case State::kColon:
      case State::kAfterValue: {
        while (p != end && isSpace(*p)) ++p;
        // The piece ended in white space: the state is unchanged, so the next piece carries on
        // from here.
        if (p == end) return true;
        Byte c = *p++;
        State s = state_;
        if (s == State::kAfterValue) {
          // With no container open the single value is complete, so anything but white space after
          // it fails, as in "1 2".
          if (depth_ == 0) {
            state_ = State::kFailed;
          } else if (c == ',') {
            // The innermost container's bit decides what follows the comma. Neither target state
            // accepts a closing bracket, which is how "[1,]" and "{"a":1,}" are refused.
            state_ = inObject_[depth_ - 1] ? State::kKey : State::kValue;
          } else if (c == (inObject_[depth_ - 1] ? '}' : ']')) {
            --depth_;
          } else {
            state_ = State::kFailed;
          }
          break;
        }
        if (s == State::kColon) {
          state_ = c == ':' ? State::kValue : State::kFailed;
          break;
        }
        if (s == State::kKey || s == State::kKeyOrEnd) {
          if (c == '"') {
            inKey_ = true;
            state_ = State::kString;
          } else if (c == '}' && s == State::kKeyOrEnd) {
            --depth_;
            state_ = State::kAfterValue;
          } else {
            state_ = State::kFailed;
          }
          break;
        }
        if (c == ']' && s == State::kValueOrEnd) {
          --depth_;
          state_ = State::kAfterValue;
          break;
        }
        switch (c) {
          case '{':
          case '[':
            // Tested before the write below, so the index into inObject_ stays within 0 to
            // kMaxJsonDepth - 1.
            if (depth_ == kMaxJsonDepth) {
              state_ = State::kFailed;
            } else {
              inObject_[depth_++] = c == '{';
              state_ = c == '{' ? State::kKeyOrEnd : State::kValueOrEnd;
            }
            break;
          case '"':
            inKey_ = false;
            state_ = State::kString;
            break;
          case 't':
            // The first letter is already consumed. The view points at a string literal, which
            // outlives the call, so the word may continue in a later piece.
            word_ = "rue";
            state_ = State::kWord;
            break;
          case 'f':
            word_ = "alse";
            state_ = State::kWord;
            break;
          case 'n':
            word_ = "ull";
            state_ = State::kWord;
            break;
          case '-':
            state_ = State::kMinus;
            break;
          case '0':
            state_ = State::kZero;
            break;
          default:
            state_ = isDigit(c) ? State::kInteger : State::kFailed;
            break;
        }
        break;
      }

      case State::kString: {
        while (true) {
          while (end - p >= 8) {
            int k = firstSpecial(p);
            p += k;
            // `p` now stands on the special byte, which the code below examines. Tails shorter
            // than eight bytes are taken there one at a time.
            if (k < 8) break;
          }
          if (p == end) return true;
          Byte c = *p++;
          if (c == '"') {
            state_ = inKey_ ? State::kColon : State::kAfterValue;
            break;
          }
          if (c == '\\') {
            state_ = State::kEscape;
            break;
          }
          if (c < 0x20) {
            state_ = State::kFailed;
            break;
          }
        }
        break;
      }
      case State::kEscape: {
        Byte c = *p++;
        if (c == 'u') {
          left_ = 4;
          state_ = State::kHex;
        } else {
          // strchr also matches the terminating zero, so without the `c != 0` test a backslash
          // followed by a NUL byte would pass as an escape.
          state_ = c != 0 && std::strchr("\"\\/bfnrt", c) ? State::kString : State::kFailed;
        }
        break;
      }
      case State::kHex:
        if (!isHex(*p++)) {
          state_ = State::kFailed;
        } else if (--left_ == 0) {
          state_ = State::kString;
        }
        break;
      case State::kWord:
        if (*p++ != static_cast<Byte>(word_.front())) {
          state_ = State::kFailed;
          break;
        }
        word_.remove_prefix(1);
        if (word_.empty()) state_ = State::kAfterValue;
        break;

      case State::kMinus: {
        Byte c = *p++;
        state_ = c == '0' ? State::kZero : isDigit(c) ? State::kInteger : State::kFailed;
        break;
      }
      case State::kInteger:
      case State::kZero:
      case State::kFraction:
        // A leading zero takes no further digits: in "01" the "1" goes on to kAfterValue and fails
        // there.
        if (state_ != State::kZero) {
          p = skipDigits(p, end);
          if (p == end) return true;
        }
        // A second point is not taken here: in "1.2.3" it ends the number and is then refused by
        // kAfterValue.
        if (*p == '.' && state_ != State::kFraction) {
          ++p;
          state_ = State::kDot;
        } else if (*p == 'e' || *p == 'E') {
          ++p;
          state_ = State::kExponent;
        } else {
          state_ = State::kAfterValue;  // the byte that ended the number is looked at there
        }
        break;
      case State::kDot:
        state_ = isDigit(*p++) ? State::kFraction : State::kFailed;
        break;
      case State::kExponent: {
        Byte c = *p++;
        state_ = (c == '+' || c == '-') ? State::kExponentSign : isDigit(c) ? State::kExponentDigits : State::kFailed;
        break;
      }
      case State::kExponentSign:
        state_ = isDigit(*p++) ? State::kExponentDigits : State::kFailed;
        break;
      case State::kExponentDigits:
        p = skipDigits(p, end);
        if (p == end) return true;
        state_ = State::kAfterValue;
        break;

      case State::kFailed:
        return false;
    }
  }
  return state_ != State::kFailed;
}

bool JsonValidator::finish() const {
  // An open container means the text is cut short, even if the last value in it is complete, as in
  // "[1".
  if (depth_ != 0) return false;
  switch (state_) {
    case State::kAfterValue:
    // A number has no closing mark, so the end of the text may end it: "12" passes, while "-",
    // "1." and "1e" stop in states that still need a digit.
    case State::kZero:
    case State::kInteger:
    case State::kFraction:
    case State::kExponentDigits:
      return true;
    default:
      return false;
  }
}

}  // namespace kavrel
