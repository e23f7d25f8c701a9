#include "document_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "document_version.h"
#include "fake_platform.h"
#include "file_io.h"
#include "real_disk.h"

namespace kavrel {
namespace {

using namespace std::string_literals;

const fs::path kRoot = "/home/u/.local/share/Trevano/PoultryFarm";
const fs::path kState = kRoot / "data" / "state.json";

// A fake whose data folder is kRoot / "data".
struct FarmOs : FakePlatform {
  FarmOs() { setEnv("HOME", "/home/u"); }
};

const fs::path kTemp = kState.string() + ".tmp";

Request request(std::string method, Request::BodyState state = Request::BodyState::kComplete) {
  Request r;
  r.method = std::move(method);
  r.target = "/api/state";
  r.bodyState = state;
  return r;
}

// All of a reply's body, taken from its source when it has one.
Response drained(Response r) {
  if (!r.bodySource) return r;
  std::vector<char> piece(5);  // small, so that even short documents take several pieces
  while (true) {
    std::size_t got = 0;
    Status s = r.bodySource->read(piece, &got);
    EXPECT_TRUE(s.isOk()) << s.message();
    if (!s.isOk() || got == 0) break;
    r.body.append(piece.data(), got);
  }
  r.bodySource.reset();
  return r;
}

// What the transport does with one request: the body goes to the handler's sink in pieces of
// `pieceSize` bytes and ends as `end` says; a body refused by its announced length never starts.
Response transact(const Handler& handler, Request req, std::string_view body = "",
                  Request::BodyState end = Request::BodyState::kComplete, std::size_t pieceSize = 4) {
  if (end == Request::BodyState::kTooLarge && body.empty()) req.bodyState = end;
  Response r = handler(req);
  if (r.bodySink) {
    std::shared_ptr<BodySink> sink = std::move(r.bodySink);
    if (req.bodyState == Request::BodyState::kComplete) {
      bool ready = false;
      sink->start([&] { ready = true; });
      EXPECT_TRUE(ready) << "no other save was under way";
      for (std::size_t at = 0; at < body.size(); at += pieceSize) sink->write(body.substr(at, pieceSize));
    }
    r = sink->finish(end);
  }
  return drained(std::move(r));
}

Response transact(const Handler& handler, std::string method, std::string_view body = "",
                  Request::BodyState end = Request::BodyState::kComplete, std::size_t pieceSize = 4) {
  return transact(handler, request(std::move(method)), body, end, pieceSize);
}

// A save that names the version it was made from.
Response saveIfMatch(const Handler& handler, std::string_view ifMatch, std::string_view body,
                     std::size_t pieceSize = 4) {
  Request req = request("POST");
  req.headers.emplace_back("If-Match", ifMatch);
  return transact(handler, std::move(req), body, Request::BodyState::kComplete, pieceSize);
}

std::optional<std::string> header(const Response& r, std::string_view name) {
  std::optional<std::string_view> v = r.header(name);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

const std::optional<std::string> kNone;

// Every reply of a document route: JSON replies and error replies alike.
void expectReply(const Response& r, int status, std::string_view body, bool error) {
  EXPECT_EQ(status, r.status);
  EXPECT_EQ(body, r.body);
  EXPECT_EQ("no-store", header(r, "Cache-Control"));
  if (error) {
    EXPECT_EQ("text/plain; charset=utf-8", header(r, "Content-Type"));
    EXPECT_EQ("nosniff", header(r, "X-Content-Type-Options"));
  } else {
    EXPECT_EQ("application/json; charset=utf-8", header(r, "Content-Type"));
    EXPECT_EQ(kNone, header(r, "X-Content-Type-Options"));
  }
}

TEST(DocumentRoute, Get) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // nothing: no file
    std::string reply;
  };
  const Case kCases[] = {
      {"nothing saved yet", std::nullopt, "null"},
      {"an object", R"({"version":1})", R"({"version":1})"},
      {"any JSON value, spaces kept", " [1, 2]\n", " [1, 2]\n"},
      {"the text null", "null", "null"},
      {"not JSON", "not json", "null"},
      {"empty", "", "null"},
      {"a byte-order mark", "\xef\xbb\xbf{}", "null"},
      {"a valid prefix only", R"({"a":1)", "null"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FarmOs os;
    if (c.stored) os.addFile(kState, *c.stored);
    Response r = transact(jsonFileHandler(os, "state.json"), "GET");
    expectReply(r, 200, c.reply, false);
    EXPECT_EQ(std::to_string(c.reply.size()), header(r, "Content-Length"));
    EXPECT_EQ(c.stored, os.file(kState)) << "a GET never touches the file";
    EXPECT_EQ(0700u, os.modes.at(kRoot / "data")) << "the data folder is made on every request";
  }
}

TEST(DocumentRoute, GetOfAnUnreadableFileFails) {
  FarmOs os;
  os.addFolder(kState);  // a folder where the file should be
  expectReply(transact(jsonFileHandler(os, "state.json"), "GET"), 500, "{\"error\":\"read failed\"}\n", true);

  for (Op op : {Op::openForReading, Op::readAt}) {
    FarmOs locked;
    locked.addFile(kState, "{}");
    locked.failOn(op, kState);
    Response r = transact(jsonFileHandler(locked, "state.json"), "GET");
    expectReply(r, 500, "{\"error\":\"read failed\"}\n", true);
    EXPECT_EQ("24", header(r, "Content-Length"));
  }
}

TEST(DocumentRoute, GetOfALargeDocumentIsCheckedAndSentInPieces) {
  const std::string big = "[\"" + std::string(3 << 20, 'x') + "\",1]";
  struct Case {
    const char* name;
    std::string stored;
    std::string reply;
  };
  const Case kCases[] = {
      {"valid", big, big},
      {"spoilt past the first megabyte", big.substr(0, big.size() - 1) + ",", "null"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FarmOs os;
    os.addFile(kState, c.stored);
    Response r = jsonFileHandler(os, "state.json")(request("GET"));
    EXPECT_EQ(c.reply.size() > 100, r.bodySource != nullptr) << "a document is sent from its file, not held";
    r = drained(std::move(r));
    EXPECT_EQ(c.reply.size(), r.body.size());
    EXPECT_TRUE(c.reply == r.body);
    EXPECT_EQ(std::to_string(c.reply.size()), header(r, "Content-Length"));
  }
}

TEST(DocumentRoute, AReadKeepsTheBytesItCheckedWhenASaveReplacesTheFile) {
  FarmOs os;
  os.addFile(kState, R"(["old"])");
  Handler handler = jsonFileHandler(os, "state.json");
  Response reading = handler(request("GET"));
  ASSERT_EQ(200, transact(handler, "POST", R"(["new", "and longer"])").status);
  EXPECT_EQ(R"(["old"])", drained(std::move(reading)).body);
  EXPECT_EQ(R"(["new", "and longer"])", transact(handler, "GET").body);
}

TEST(DocumentRoute, Post) {
  struct Case {
    const char* name;
    std::string body;
    Request::BodyState state;
    int status;
  };
  const std::string kFull = R"({"ok":true})";
  const std::string kInvalid = "{\"error\":\"invalid json\"}\n";
  const Case kCases[] = {
      {"an object with spaces around", " {\"a\":1} ", Request::BodyState::kComplete, 200},
      {"null", "null", Request::BodyState::kComplete, 200},
      {"an array", "[1,2]", Request::BodyState::kComplete, 200},
      {"a number", "42", Request::BodyState::kComplete, 200},
      {"a text", R"("x")", Request::BodyState::kComplete, 200},
      {"empty", "", Request::BodyState::kComplete, 400},
      {"trailing text", "{} x", Request::BodyState::kComplete, 400},
      {"two values", "{}{}", Request::BodyState::kComplete, 400},
      {"a trailing comma", "[1,]", Request::BodyState::kComplete, 400},
      {"a byte-order mark", "\xef\xbb\xbf{}", Request::BodyState::kComplete, 400},
      {"a NUL after the value", "{}\0"s, Request::BodyState::kComplete, 400},
      // The transport stops reading at the size limit: what came before may be valid on its own
      // (digits), and must still not be stored.
      {"too large, valid prefix", "11111111", Request::BodyState::kTooLarge, 400},
      {"too large by its announced length", "", Request::BodyState::kTooLarge, 400},
      {"broken off, valid prefix", "[1]", Request::BodyState::kBroken, 400},
      {"invalid early in a long body", "[1,]" + std::string(100, ' '), Request::BodyState::kComplete, 400},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FarmOs os;
    os.addFile(kState, "\"before\"");
    Handler handler = jsonFileHandler(os, "state.json");
    Response r = transact(handler, "POST", c.body, c.state);
    if (c.status == 200) {
      expectReply(r, 200, kFull, false);
      EXPECT_EQ("11", header(r, "Content-Length"));
      EXPECT_EQ(c.body, os.file(kState)) << "stored byte for byte";
      EXPECT_EQ(0600u, os.modes.at(kState));
      expectReply(transact(handler, "GET"), 200, c.body, false);
    } else {
      expectReply(r, 400, kInvalid, true);
      EXPECT_EQ("25", header(r, "Content-Length"));
      EXPECT_EQ("\"before\"", os.file(kState)) << "the previous document survives";
      // An unread rest of the body is still on the connection.
      EXPECT_EQ(c.state != Request::BodyState::kComplete, r.closeConnection);
    }
    EXPECT_FALSE(os.exists(kTemp));
  }
}

// The body goes into the temporary file as it arrives, and the document changes only at its end.
TEST(DocumentRoute, PostStreamsIntoTheTemporaryFile) {
  FarmOs os;
  os.addFile(kState, "\"before\"");
  Response r = jsonFileHandler(os, "state.json")(request("POST"));
  ASSERT_NE(nullptr, r.bodySink);
  r.bodySink->start([] {});
  r.bodySink->write(R"({"a":[1,)");
  r.bodySink->write(R"(2]})");
  EXPECT_EQ(R"({"a":[1,2]})", os.file(kTemp));
  EXPECT_EQ("\"before\"", os.file(kState));
  r.bodySink->write(",");
  EXPECT_FALSE(os.exists(kTemp)) << "an invalid body is dropped as soon as it is seen";
  EXPECT_EQ(400, r.bodySink->finish(Request::BodyState::kComplete).status);
  EXPECT_EQ("\"before\"", os.file(kState));
}

TEST(DocumentRoute, PostThatCannotBeSavedFails) {
  struct Case {
    const char* name;
    Op op;
  };
  const Case kCases[] = {{"opening the temporary file", Op::createNew},
                         {"writing", Op::append},
                         {"flushing", Op::flushAndClose},
                         {"rename", Op::replace}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FarmOs os;
    os.addFile(kState, "[1]");
    os.failNext(Op::createFolders);  // dataPath's own attempt is ignored; the write meets the next one
    os.failNext(c.op);
    Response r = transact(jsonFileHandler(os, "state.json"), "POST", "[2, 3, 4]");
    expectReply(r, 500, "{\"error\":\"save failed\"}\n", true);
    EXPECT_EQ("24", header(r, "Content-Length"));
    EXPECT_EQ("[1]", os.file(kState));
    EXPECT_FALSE(os.exists(kTemp));
  }
  FarmOs noFolder;
  noFolder.failOn(Op::createFolders, kRoot / "data");
  expectReply(transact(jsonFileHandler(noFolder, "state.json"), "POST", "[2]"), 500, "{\"error\":\"save failed\"}\n",
              true);
  EXPECT_EQ(kNone, noFolder.file(kState));
}

TEST(DocumentRoute, ADiskThatFillsUpMidwayKeepsTheOldDocumentThroughACrash) {
  FarmOs os;
  os.addFile(kState, "[1]");
  os.fileSizeLimit = 10;
  expectReply(transact(jsonFileHandler(os, "state.json"), "POST", R"(["a long document"])"), 500,
              "{\"error\":\"save failed\"}\n", true);
  EXPECT_FALSE(os.exists(kTemp));
  os.crash();
  EXPECT_EQ("[1]", os.file(kState));
  EXPECT_FALSE(os.exists(kTemp));
}

// Another program (a virus scanner, an indexer) may hold the document open for a moment.
TEST(DocumentRoute, ARenameRefusedAsBusyIsTriedAgainForAboutASecond) {
  struct Case {
    const char* name;
    int busy;
    int status;
    std::string stored;
    std::chrono::milliseconds paused;
  };
  const Case kCases[] = {
      {"busy twice", 2, 200, "[2]", std::chrono::milliseconds(100)},
      {"busy for longer", 1000, 500, "[1]", std::chrono::milliseconds(1000)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FarmOs os;
    os.addFile(kState, "[1]");
    os.busyReplaces = c.busy;
    EXPECT_EQ(c.status, transact(jsonFileHandler(os, "state.json"), "POST", "[2]").status);
    EXPECT_EQ(c.stored, os.file(kState));
    EXPECT_FALSE(os.exists(kTemp));
    EXPECT_EQ(c.paused, os.paused);
  }
  FakePlatform os;
  os.failNext(Op::replace);
  EXPECT_FALSE(atomicWrite(os, "/d/state.json", "[1]").isOk());
  EXPECT_EQ(std::chrono::milliseconds(0), os.paused) << "only a busy target is worth waiting for";
}

// A save that arrives while another save of the same document is still arriving waits for it to
// end, so the two never share the temporary file.
TEST(DocumentRoute, SavesOfOneDocumentTakeTurns) {
  FarmOs os;
  Handler handler = jsonFileHandler(os, "state.json");
  Response first = handler(request("POST")), second = handler(request("POST"));
  bool firstReady = false, secondReady = false;
  first.bodySink->start([&] { firstReady = true; });
  second.bodySink->start([&] { secondReady = true; });
  EXPECT_TRUE(firstReady);
  EXPECT_FALSE(secondReady);
  first.bodySink->write(R"(["first"])");
  EXPECT_EQ(200, first.bodySink->finish(Request::BodyState::kComplete).status);
  EXPECT_TRUE(secondReady) << "the first save's end hands the turn on";
  EXPECT_EQ(R"(["first"])", os.file(kState));
  second.bodySink->write(R"(["second"])");
  EXPECT_EQ(200, second.bodySink->finish(Request::BodyState::kComplete).status);
  EXPECT_EQ(R"(["second"])", os.file(kState));

  // A save that never got to its body (the client went away) gives the turn back too.
  Response abandoned = handler(request("POST"));
  abandoned.bodySink->start([] {});
  abandoned.bodySink.reset();
  EXPECT_EQ(200, transact(handler, "POST", "[3]").status);
}

TEST(DocumentRoute, OtherMethodsAreRefused) {
  FarmOs os;
  os.addFile(kState, "{}");
  Handler handler = jsonFileHandler(os, "state.json");
  for (const char* method : {"HEAD", "PUT", "DELETE", "OPTIONS", "PATCH", "TRACE", "get", "post", "FOO"}) {
    SCOPED_TRACE(method);
    Response r = transact(handler, method, "[9]");
    expectReply(r, 405, "", false);
    // A HEAD reply goes out without a length; every other one says its body is empty.
    EXPECT_EQ(std::string(method) == "HEAD" ? kNone : std::optional<std::string>("0"), header(r, "Content-Length"));
    EXPECT_EQ("{}", os.file(kState));
  }
}

TEST(DocumentRoute, DocumentsAreIndependent) {
  FarmOs os;
  Handler state = jsonFileHandler(os, "state.json"), account = jsonFileHandler(os, "account.json");
  EXPECT_EQ(200, transact(state, "POST", R"({"farm":1})").status);
  EXPECT_EQ(200, transact(account, "POST", R"({"name":"রহিম"})").status);
  EXPECT_EQ(R"({"farm":1})", transact(state, "GET").body);
  EXPECT_EQ(R"({"name":"রহিম"})", transact(account, "GET").body);
}

std::string versionOf(std::string_view bytes) {
  DocumentVersion v;
  v.feed(bytes);
  return v.tag();
}

// Every read and every save names the version of the bytes stored, so that a window can say which farm it
// changed. The version follows from the bytes alone: a restarted host names it alike.
TEST(DocumentRoute, RepliesNameTheVersionOfTheStoredBytes) {
  FarmOs os;
  Handler handler = jsonFileHandler(os, "state.json");
  std::set<std::optional<std::string>> seen = {header(transact(handler, "GET"), "ETag")};
  ASSERT_NE(kNone, *seen.begin()) << "nothing stored has a version too";
  const std::string big = "[\"" + std::string(3 << 20, 'x') + "\",1]";  // read in several pieces
  for (const std::string& body : {"[1]"s, " [1]"s, big}) {
    Response saved = transact(handler, "POST", body, Request::BodyState::kComplete, 4096);
    ASSERT_EQ(200, saved.status);
    std::optional<std::string> version = header(saved, "ETag");
    EXPECT_TRUE(seen.insert(version).second) << "another document, another version";
    EXPECT_EQ(version, header(jsonFileHandler(os, "state.json")(request("GET")), "ETag"));
    FarmOs restarted;
    restarted.addFile(kState, body);
    EXPECT_EQ(version, header(jsonFileHandler(restarted, "state.json")(request("GET")), "ETag"));
  }
  EXPECT_EQ(kNone, header(transact(handler, "POST", "[1,]"), "ETag"));
  os.failNext(Op::readAt);
  EXPECT_EQ(kNone, header(transact(handler, "GET"), "ETag"));
}

// A save made from a version that is no longer stored is refused before anything is written: another
// window saved in between. A save that names no version is taken as always.
TEST(DocumentRoute, ASaveFromAnotherVersionIsRefused) {
  const std::string kRead = "the version read";
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::optional<std::string> ifMatch;
    int status;
  };
  const Case kCases[] = {
      {"the version read", "[1]", kRead, 200},
      {"the version read, nothing stored", std::nullopt, kRead, 200},
      {"the version read of a damaged document", "[1,", kRead, 200},
      {"no version named", "[1]", std::nullopt, 200},
      {"any version", "[1]", "*", 200},
      {"an older version", "[1]", versionOf("[0]"), 412},
      {"the same bytes' weak version", "[1]", "W/" + versionOf("[1]"), 412},
      {"a version, nothing stored", std::nullopt, versionOf("[1]"), 412},
      {"any version, nothing stored", std::nullopt, "*", 412},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FarmOs os;
    if (c.stored) os.addFile(kState, *c.stored);
    Handler handler = jsonFileHandler(os, "state.json");
    std::optional<std::string> read = header(transact(handler, "GET"), "ETag");
    ASSERT_NE(kNone, read);
    if (c.status == 412) os.failOn(Op::createNew, kTemp);  // a refused save must not even begin to write
    Response r = c.ifMatch ? saveIfMatch(handler, *c.ifMatch == kRead ? *read : *c.ifMatch, "[2, 3]")
                           : transact(handler, "POST", "[2, 3]");
    if (c.status == 200) {
      expectReply(r, 200, R"({"ok":true})", false);
      EXPECT_EQ("[2, 3]", os.file(kState));
      EXPECT_EQ(header(r, "ETag"), header(transact(handler, "GET"), "ETag"));
    } else {
      expectReply(r, 412, "{\"error\":\"changed elsewhere\"}\n", true);
      EXPECT_EQ(kNone, header(r, "ETag"));
      EXPECT_FALSE(r.closeConnection) << "the whole body was read";
      EXPECT_EQ(c.stored, os.file(kState));
      EXPECT_EQ(read, header(transact(handler, "GET"), "ETag"));
    }
    EXPECT_FALSE(os.exists(kTemp));
  }
}

// Two windows save changes made to the same farm at the same moment: the second save waits for the first,
// and then no longer names the stored version.
TEST(DocumentRoute, OfTwoSavesFromOneVersionTheSecondIsRefused) {
  FarmOs os;
  os.addFile(kState, R"({"sheds":[]})");
  Handler handler = jsonFileHandler(os, "state.json");
  const std::string read = *header(transact(handler, "GET"), "ETag");
  auto saveOf = [&](std::string_view version) {
    Request req = request("POST");
    req.headers.emplace_back("If-Match", version);
    return handler(req);
  };
  Response first = saveOf(read), second = saveOf(read);
  first.bodySink->start([] {});
  bool secondReady = false;
  second.bodySink->start([&] { secondReady = true; });
  first.bodySink->write(R"({"sheds":["north"]})");
  Response firstReply = first.bodySink->finish(Request::BodyState::kComplete);
  EXPECT_EQ(200, firstReply.status);
  ASSERT_TRUE(secondReady);
  second.bodySink->write(R"({"sheds":["south"]})");
  EXPECT_EQ(412, second.bodySink->finish(Request::BodyState::kComplete).status);
  EXPECT_EQ(R"({"sheds":["north"]})", os.file(kState));

  // The second window reads the farm again, makes its change there and names the new version.
  const std::string again = *header(transact(handler, "GET"), "ETag");
  EXPECT_EQ(header(firstReply, "ETag"), again);
  EXPECT_EQ(200, saveIfMatch(handler, again, R"({"sheds":["south","north"]})").status);
  EXPECT_EQ(R"({"sheds":["south","north"]})", os.file(kState));
}

// The usual save names what the save before it stored, and is let through without reading the document
// again; any other version is judged by the file. So a window that has read a change made to the file from
// outside can still save.
TEST(DocumentRoute, OnlyTheVersionLastStoredIsTakenWithoutReadingTheFile) {
  FarmOs os;
  Handler handler = jsonFileHandler(os, "state.json");
  const std::string first = *header(transact(handler, "POST", "[1]"), "ETag");
  os.failOn(Op::openForReading, kState);
  Response second = saveIfMatch(handler, first, "[2]");
  EXPECT_EQ(200, second.status);
  os.clearFailures();

  os.addFile(kState, R"(["by hand"])");
  EXPECT_EQ(200, saveIfMatch(handler, *header(transact(handler, "GET"), "ETag"), "[3]").status);
  EXPECT_EQ("[3]", os.file(kState));

  os.failOn(Op::openForReading, kState);
  expectReply(saveIfMatch(handler, *header(second, "ETag"), "[4]"), 500, "{\"error\":\"save failed\"}\n", true);
  EXPECT_EQ("[3]", os.file(kState));
}

// The same behaviour on the real file system.
class RealDisk : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavrel-store-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  static unsigned modeOf(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

TEST_F(RealDisk, FoldersAndFilesArePrivate) {
  Platform& os = systemPlatform();
  const fs::path target = dir_ / "new" / "data" / "state.json";
  ASSERT_TRUE(atomicWrite(os, target, " [1] ").isOk());
  EXPECT_EQ(" [1] ", slurp(target));
  EXPECT_EQ(0700u, modeOf(dir_ / "new"));
  EXPECT_EQ(0700u, modeOf(dir_ / "new" / "data"));
  EXPECT_EQ(0600u, modeOf(target));
  EXPECT_FALSE(fs::exists(target.string() + ".tmp"));

  // A file left with wider bits by someone else is narrowed when it is written again.
  ::chmod(target.c_str(), 0644);
  ASSERT_TRUE(atomicWrite(os, target, "2").isOk());
  EXPECT_EQ(0600u, modeOf(target));
}

TEST_F(RealDisk, HandlerServesTheDocument) {
  Platform& os = systemPlatform();
  ::setenv("LOCALAPPDATA", dir_.c_str(), 1);
  Handler handler = jsonFileHandler(os, "state.json");
  EXPECT_EQ("null", transact(handler, "GET").body);
  EXPECT_EQ(200, transact(handler, "POST", "{\"a\":\"ডিম\"}\n").status);
  EXPECT_EQ("{\"a\":\"ডিম\"}\n", transact(handler, "GET").body);
  const fs::path data = dir_ / "Trevano" / "PoultryFarm" / "data";
  EXPECT_EQ("{\"a\":\"ডিম\"}\n", slurp(data / "state.json"));
  EXPECT_EQ(0700u, modeOf(data));
  EXPECT_EQ(0600u, modeOf(data / "state.json"));

  fs::remove(data / "state.json");
  fs::create_directory(data / "state.json");  // unreadable as a file
  EXPECT_EQ(500, transact(handler, "GET").status);
  ::unsetenv("LOCALAPPDATA");
}

TEST_F(RealDisk, WritesThatCannotHappenKeepTheOldDocument) {
  Platform& os = systemPlatform();
  const fs::path target = dir_ / "state.json";
  ASSERT_TRUE(atomicWrite(os, target, "old").isOk());

  fs::create_directory(dir_ / "state.json.tmp");  // the temporary file cannot be made
  EXPECT_FALSE(atomicWrite(os, target, "new").isOk());
  EXPECT_EQ("old", slurp(target));
  fs::remove(dir_ / "state.json.tmp");

  std::ofstream(dir_ / "blocker") << "x";  // a file where a folder should be
  EXPECT_FALSE(atomicWrite(os, dir_ / "blocker" / "state.json", "new").isOk());

  if (::geteuid() != 0) {  // permission bits do not stop root
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(atomicWrite(os, target, "new").isOk());
    EXPECT_EQ("old", slurp(target));
  }
}

TEST_F(RealDisk, ConcurrentSavesLeaveOneWholeDocument) {
  Platform& os = systemPlatform();
  const fs::path target = dir_ / "state.json";
  std::vector<std::string> bodies;
  for (char c : {'a', 'b', 'c', 'd'}) bodies.push_back("[\"" + std::string(200'000, c) + "\"]");
  std::atomic<int> failures = 0;
  std::atomic<bool> stop = false;
  std::atomic<int> tornReads = 0;
  std::thread reader([&] {
    while (!stop) {
      std::string seen;
      Status s = readFile(os, target, &seen);
      if (s.isOk() && std::find(bodies.begin(), bodies.end(), seen) == bodies.end()) ++tornReads;
    }
  });
  std::vector<std::thread> writers;
  for (const std::string& body : bodies)
    writers.emplace_back([&, body] {
      for (int k = 0; k < 5; ++k)
        if (!atomicWrite(os, target, body).isOk()) ++failures;
    });
  for (std::thread& t : writers) t.join();
  stop = true;
  reader.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ(0, tornReads.load()) << "a reader saw a missing or half-written document";
  EXPECT_NE(bodies.end(), std::find(bodies.begin(), bodies.end(), slurp(target)));
  EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
}

// A link planted as the temporary file: neither a refused body nor a stored one reaches its target.
TEST_F(RealDisk, APlantedLinkAtTheTemporaryFileIsNotFollowed) {
  Platform& os = systemPlatform();
  ::setenv("LOCALAPPDATA", dir_.c_str(), 1);
  const fs::path data = dir_ / "Trevano" / "PoultryFarm" / "data";
  fs::create_directories(data);
  Victim victim(dir_ / "victim");
  Handler handler = jsonFileHandler(os, "account.json");
  for (const auto& [body, status] : {std::pair<std::string, int>{"[1", 400}, {"[2]", 200}}) {
    SCOPED_TRACE(body);
    fs::remove(data / "account.json.tmp");
    victim.plantAt(data / "account.json.tmp");
    EXPECT_EQ(status, transact(handler, "POST", body).status);
    EXPECT_TRUE(victim.untouched());
  }
  EXPECT_EQ("[2]", slurp(data / "account.json"));
  ::unsetenv("LOCALAPPDATA");
}

}  // namespace
}  // namespace kavrel
