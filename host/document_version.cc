/*
 * Turns a document's bytes into its ETag and decides from that tag whether a save may replace the
 * stored file. Bytes fed to DocumentVersion pass in 32-byte stripes into four lanes, and tag folds
 * lanes, leftover bytes and length into one hash without changing any of them. A file and a save's
 * body go through the same code, so equal bytes give equal tags. A save calls SaveGuard's check
 * first, then feed for each piece, then stored; the saves of one route share a LastStored.
 */
#include "document_version.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "file_io.h"

namespace kavrel {

namespace {

// The 64-bit xxHash: fast enough to run beside the JSON check of every read and save at no cost worth
// measuring, and as likely as any 64-bit hash to tell two different documents apart.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

constexpr std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Little-endian reads, whatever the machine's byte order.
template <typename T>
std::uint64_t readLittle(const unsigned char* p) {
  T v;
  // The pointer may stand at any byte of a caller's piece, so the value is copied out instead of
  // read through a cast.
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) {
    T swapped = 0;
    for (std::size_t i = 0; i < sizeof v; ++i) swapped = (swapped << 8) | ((v >> (8 * i)) & 0xff);
    v = swapped;
  }
  return v;
}

std::uint64_t read64(const unsigned char* p) { return readLittle<std::uint64_t>(p); }
std::uint64_t read32(const unsigned char* p) { return readLittle<std::uint32_t>(p); }

std::uint64_t round(std::uint64_t acc, std::uint64_t input) { return rotl(acc + input * kPrime2, 31) * kPrime1; }

std::uint64_t merge(std::uint64_t acc, std::uint64_t lane) { return (acc ^ round(0, lane)) * kPrime1 + kPrime4; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

void DocumentVersion::stripe(const unsigned char* p) {
  for (int i = 0; i < 4; ++i) lanes_[i] = round(lanes_[i], read64(p + 8 * i));
}

// The xxHash starting lanes for seed 0; the sums and the subtraction wrap on purpose.
DocumentVersion::DocumentVersion() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void DocumentVersion::feed(std::string_view piece) {
  auto p = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t n = piece.size();
  total_ += n;
  // A part-filled stripe is completed first, so the cut between pieces never shows in the hash.
  // After 20 bytes, a piece of 50 gives 12 to the waiting stripe, 32 straight to the lanes and 6
  // to pending_.
  if (pendingBytes_ > 0) {
    std::size_t take = std::min(n, sizeof pending_ - pendingBytes_);
    std::memcpy(pending_ + pendingBytes_, p, take);
    pendingBytes_ += take;
    p += take;
    n -= take;
    if (pendingBytes_ < sizeof pending_) return;
    stripe(pending_);
    pendingBytes_ = 0;
  }
  for (; n >= sizeof pending_; p += sizeof pending_, n -= sizeof pending_) stripe(p);
  std::memcpy(pending_, p, n);
  pendingBytes_ = n;
}

std::string DocumentVersion::tag() const {
  std::uint64_t h;
  // Asks for total_, not pendingBytes_: after exactly 32 bytes nothing is pending, yet the lanes
  // hold data.
  if (total_ >= sizeof pending_) {
    h = rotl(lanes_[0], 1) + rotl(lanes_[1], 7) + rotl(lanes_[2], 12) + rotl(lanes_[3], 18);
    for (std::uint64_t lane : lanes_) h = merge(h, lane);
  } else {
    h = kPrime5;
  }
  h += total_;
  const unsigned char* p = pending_;
  std::size_t n = pendingBytes_;
  // The 0 to 31 bytes left over: 15 of them take one step of 8, one of 4 and three of 1.
  for (; n >= 8; p += 8, n -= 8) h = rotl(h ^ round(0, read64(p)), 27) * kPrime1 + kPrime4;
  if (n >= 4) {
    h = rotl(h ^ (read32(p) * kPrime1), 23) * kPrime2 + kPrime3;
    p += 4;
    n -= 4;
  }
  for (; n > 0; ++p, --n) h = rotl(h ^ (*p * kPrime5), 11) * kPrime1;
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;

  char text[48];
  // At most 35 characters and the final zero, so 48 hold it.
  std::snprintf(text, sizeof text, "\"%016llx-%llx\"", static_cast<unsigned long long>(h),
                static_cast<unsigned long long>(total_));
  return text;
}

// A read that breaks off midway also leaves the tag of no bytes, so look at the status before the
// tag.
Status versionOfFile(Platform& os, const fs::path& path, std::string* tag) {
  DocumentVersion version;
  std::unique_ptr<ReadableFile> file;
  *tag = version.tag();
  Status s = os.openForReading(path, &file);
  if (!s.isOk()) return s;
  s = readPieces(*file, kReadPiece, [&version](std::string_view piece) {
    version.feed(piece);
    return Status::ok();
  });
  if (!s.isOk()) return s;
  *tag = version.tag();
  return Status::ok();
}

bool ifMatchHolds(std::string_view ifMatch, std::string_view current, bool exists) {
  while (true) {
    std::size_t comma = ifMatch.find(',');
    std::string_view listed = trim(ifMatch.substr(0, comma));
    if ((listed == "*" && exists) || listed == current) return true;
    if (comma == std::string_view::npos) return false;
    ifMatch.remove_prefix(comma + 1);
  }
}

SaveGuard::SaveGuard(Platform& os, fs::path path, const Request& req, std::shared_ptr<LastStored> last)
    : os_(os), path_(std::move(path)), last_(std::move(last)) {
  if (std::optional<std::string_view> v = req.header("If-Match")) ifMatch_.emplace(*v);
}

SaveGuard::Verdict SaveGuard::check() {
  // Moving from an optional leaves it engaged, so the reset below is what empties it. If this save
  // then breaks off, the next one with If-Match reads the file again.
  std::optional<std::string> last = std::move(last_->tag);
  last_->tag.reset();  // this save may change the file; it is remembered again once stored
  if (!ifMatch_ || (last && ifMatchHolds(*ifMatch_, *last, true))) return Verdict::kGo;
  std::string current;
  Status s = versionOfFile(os_, path_, &current);
  // A missing file goes on to the comparison: a first save may name the tag of no bytes, which a
  // read of the missing document handed out.
  if (!s.isOk() && !s.isNotFound()) return Verdict::kUnreadable;
  if (ifMatchHolds(*ifMatch_, current, s.isOk())) return Verdict::kGo;
  // The refused save leaves the file alone, so the tag just read can spare the next save that
  // work.
  last_->tag = std::move(current);
  return Verdict::kChangedElsewhere;
}

std::string SaveGuard::stored() {
  last_->tag = stored_.tag();
  return *last_->tag;
}

}  // namespace kavrel
