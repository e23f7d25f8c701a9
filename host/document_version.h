#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http_message.h"
#include "platform/platform.h"

namespace kavrel {

// The version of a stored document, as its replies' ETag: a strong tag made from a 64-bit hash of its bytes
// and their count. It follows from the bytes alone, so nothing is kept beside the document, a restart
// changes nothing, and a document changed by hand gets a new tag at once. Nothing in it reads the document.
class DocumentVersion {
 public:
  DocumentVersion();
  // The bytes, in pieces of any size.
  void feed(std::string_view piece);
  // The tag of everything fed so far, quotes included ("0123456789abcdef-1f"). Nothing fed: the tag of a
  // document that was never saved.
  std::string tag() const;

 private:
  void stripe(const unsigned char* p);

  std::uint64_t lanes_[4];
  unsigned char pending_[32] = {};
  std::size_t pendingBytes_ = 0;
  std::uint64_t total_ = 0;
};

// The tag of the file at `path`, read a piece at a time. A missing file gives Status::notFound, and the tag
// of no bytes, which is also what a read of it hands out.
Status versionOfFile(Platform& os, const fs::path& path, std::string* tag);

// Whether a save carrying the If-Match value `ifMatch` may replace the stored document, whose tag is
// `current`: one of the listed tags is `current`, or the list holds "*" and a document `exists`. A weak tag
// ("W/...") never matches.
bool ifMatchHolds(std::string_view ifMatch, std::string_view current, bool exists);

// The tag of what one document route stored last, kept so that the usual save, which names the version its
// window got from the save before, is let through without reading the document again. Only the save that
// holds the document's turn touches it. A change made to the file from outside meanwhile goes unseen only by
// a save that names this tag, which then replaces it as a save without If-Match would.
struct LastStored {
  std::optional<std::string> tag;
};

// Guards one save that may carry If-Match: checked while the save holds the document's turn, so no other
// save can come between the check and the save's own rename. A save without If-Match always passes.
class SaveGuard {
 public:
  SaveGuard(Platform& os, fs::path path, const Request& req, std::shared_ptr<LastStored> last);

  enum class Verdict { kGo, kChangedElsewhere, kUnreadable };
  Verdict check();
  // Every piece of the body that is stored.
  void feed(std::string_view piece) { stored_.feed(piece); }
  // Once the save is in place: the tag of what it stored, which the route now remembers.
  std::string stored();

 private:
  Platform& os_;
  fs::path path_;
  std::optional<std::string> ifMatch_;
  std::shared_ptr<LastStored> last_;
  DocumentVersion stored_;
};

}  // namespace kavrel
