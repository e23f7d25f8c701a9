#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavrel {

// SHA-256 over bytes given in pieces.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  void feed(std::string_view bytes);
  // The digest of everything fed; the object must not be fed afterwards.
  Digest finish();

 private:
  void block(const std::uint8_t* p);

  std::array<std::uint32_t, 8> h_;
  std::array<std::uint8_t, 64> buf_{};
  std::size_t used_ = 0;
  std::uint64_t length_ = 0;
};

// HMAC-SHA256 of `message` under `key`.
Sha256::Digest hmacSha256(std::string_view key, std::string_view message);

// Bytes as lower-case hexadecimal, two digits a byte.
std::string toHex(std::string_view bytes);
template <std::size_t N>
std::string toHex(const std::array<std::uint8_t, N>& bytes) {
  return toHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), N));
}

// Hexadecimal (either case) back to bytes; false when `hex` has an odd length or a non-hex character.
bool fromHex(std::string_view hex, std::string* out);

// True when both texts are equal, taking the same time whatever their content (only their lengths
// may tell).
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace kavrel
