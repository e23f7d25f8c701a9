#include "document_store.h"

#include <algorithm>
#include <memory>
#include <span>

#include "document_version.h"
#include "file_io.h"
#include "folders.h"
#include "json_validator.h"

namespace kavrel {

namespace {

Response documentError(int status, std::string_view message) {
  Response r = errorReply(status, message);
  r.headers.insert(r.headers.begin(), {"Cache-Control", "no-store"});
  return r;
}

Response documentReply() {
  Response r;
  r.set("Cache-Control", "no-store");
  r.set("Content-Type", "application/json; charset=utf-8");
  return r;
}

// One save: the body goes through the validator into the temporary file as it arrives, and takes
// the document's place only when all of it came and all of it was valid.
class DocumentSave : public BodySink, public std::enable_shared_from_this<DocumentSave> {
 public:
  DocumentSave(Platform& os, fs::path path, BeforeReplace beforeReplace, const Request& req,
               std::shared_ptr<LastStored> last)
      : path_(path), guard_(os, path, req, std::move(last)), writer_(os, std::move(path), std::move(beforeReplace)) {}

  void start(std::function<void()> ready) override {
    ticket_ = awaitTurn(path_, [self = shared_from_this(), ready = std::move(ready)](WriteTurn turn) {
      self->turn_ = std::move(turn);
      self->verdict_ = self->guard_.check();  // another save cannot come between this and the rename
      if (self->verdict_ == SaveGuard::Verdict::kGo) self->saved_ = self->writer_.begin();
      ready();
    });
  }

  // Another save has held the document too long: this one gives up its place and writes nothing.
  bool withdraw(Response* instead) override {
    if (!withdrawTurn(path_, ticket_)) return false;
    *instead = documentError(503, R"({"error":"busy"})");
    instead->closeConnection = true;  // its body is never read
    return true;
  }

  void write(std::string_view piece) override {
    if (!valid_) return;
    if (!validator_.feed(piece)) {
      valid_ = false;
      writer_.abandon();  // nothing of an invalid body is kept; the rest is only read
      return;
    }
    if (!saved_.isOk()) return;
    saved_ = writer_.append(piece);
    if (!saved_.isOk()) writer_.abandon();
    guard_.feed(piece);
  }

  Response finish(Request::BodyState state) override {
    WriteTurn turn = std::move(turn_);  // ends once the temporary file is in place or gone
    // A body that was cut short or ran past the size limit is refused whole: a valid prefix must
    // never be stored as if it were the document. It also leaves unread bytes on the connection.
    if (state != Request::BodyState::kComplete) {
      writer_.abandon();
      Response refused = documentError(400, R"({"error":"invalid json"})");
      refused.closeConnection = true;
      return refused;
    }
    if (verdict_ == SaveGuard::Verdict::kChangedElsewhere)
      return documentError(412, R"({"error":"changed elsewhere"})");
    if (!valid_ || !validator_.finish()) {
      writer_.abandon();
      return documentError(400, R"({"error":"invalid json"})");
    }
    if (!saved_.isOk() || !writer_.commit().isOk()) return documentError(500, R"({"error":"save failed"})");
    Response r = documentReply();
    r.set("ETag", guard_.stored());
    r.setBody(R"({"ok":true})");
    return r;
  }

 private:
  fs::path path_;
  TurnTicket ticket_ = 0;
  SaveGuard guard_;
  SaveGuard::Verdict verdict_ = SaveGuard::Verdict::kGo;
  WriteTurn turn_;  // ends after the writer below has cleaned up
  AtomicWriter writer_;
  JsonValidator validator_;
  bool valid_ = true;
  Status saved_ = Status::ioError("the body never started");
};

// Sends a checked document from the file it was checked in, so a save that replaces the file
// meanwhile cannot mix its bytes into the reply.
class FileSource : public BodySource {
 public:
  FileSource(std::unique_ptr<ReadableFile> file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

  Status read(std::span<char> out, std::size_t* got) override {
    *got = 0;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - sent_));
    if (want == 0) return Status::ok();
    Status s = file_->readAt(sent_, out.first(want), got);
    if (s.isOk() && *got == 0) return Status::ioError("the document shrank while it was sent");
    sent_ += *got;
    return s;
  }

 private:
  std::unique_ptr<ReadableFile> file_;
  std::uint64_t size_;
  std::uint64_t sent_ = 0;
};

// Reads the whole file once through the validator and `version`, keeping only one piece at a time.
Status checkDocument(ReadableFile& file, std::uint64_t* size, bool* valid, DocumentVersion* version) {
  JsonValidator validator;
  std::uint64_t offset = 0;
  bool checking = true;
  Status s = readPieces(file, kReadPiece, [&](std::string_view piece) {
    offset += piece.size();
    version->feed(piece);
    if (checking) checking = validator.feed(piece);  // the rest cannot mend a failure
    return Status::ok();
  });
  if (!s.isOk()) return s;
  *size = offset;
  *valid = checking && validator.finish();
  return Status::ok();
}

Response readDocument(Platform& os, const fs::path& path) {
  Response r = documentReply();
  DocumentVersion version;
  std::unique_ptr<ReadableFile> file;
  Status s = os.openForReading(path, &file);
  if (s.isNotFound()) {
    r.set("ETag", version.tag());
    r.setBody("null");
    return r;
  }
  std::uint64_t size = 0;
  bool valid = false;
  if (s.isOk()) s = checkDocument(*file, &size, &valid, &version);
  if (!s.isOk()) return documentError(500, R"({"error":"read failed"})");
  r.set("ETag", version.tag());
  if (!valid) {
    r.setBody("null");
    return r;
  }
  r.set("Content-Length", std::to_string(size));
  r.bodySource = std::make_shared<FileSource>(std::move(file), size);
  return r;
}

}  // namespace

Handler jsonFileHandler(Platform& os, std::string file, BeforeReplace beforeReplace) {
  auto last = std::make_shared<LastStored>();
  return [&os, file = std::move(file), beforeReplace = std::move(beforeReplace), last](const Request& req) {
    fs::path path = dataPath(os, file);
    if (req.method == "GET") return readDocument(os, path);
    Response r = documentReply();
    if (req.method == "POST") {
      r.bodySink = std::make_shared<DocumentSave>(os, std::move(path), beforeReplace, req, last);
      return r;
    }
    r.status = 405;
    // HEAD goes out without a length: its reply never has a body to measure.
    if (req.method != "HEAD") r.set("Content-Length", "0");
    return r;
  };
}

}  // namespace kavrel
