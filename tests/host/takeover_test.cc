/*
 * Checks how a starting copy chooses between installing, opening a window and running the
 * installed program, and how a running host gives way. The tests begin with the bare decision in
 * chooseStart and the version mark read from a program's bytes, which prepareStart then has to
 * combine with a port holder. The last two cover the host that steps down: its route acts only
 * once the reply is finished, and holdDocuments waits for saves and then blocks them.
 */
#include "takeover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "access.h"
#include "atomic_write.h"
#include "fake_platform.h"
#include "fake_port_holder.h"
#include "file_io.h"
#include "installer.h"

namespace kavrel {

// Declared outside the unnamed namespace on purpose: inside it, this would name a different
// function, local to these tests, and would not link.
std::string_view versionMark();

namespace {

Version v(unsigned major, unsigned minor = 0, unsigned patch = 0) { return {major, minor, patch}; }

TEST(ChooseStart, AnOlderCopyNeverReplacesANewerOne) {
  struct Case {
    std::string_view name;
    Found found;
    StartStep step;
  };
  const Version mine = v(1, 2);
  // Found holds, in order, whether a host serves, its version, whether a program is installed, and
  // its version. A host without a version counts as older. Against 1.2.0, version 1.10.0 is newer
  // because 10 is greater than 2 as a number. An equal version means a window if it serves, but a
  // new install if it only lies on disk.
  const Case kCases[] = {
      {"nothing installed, nothing serving", {}, StartStep::kInstall},
      {"an older version serves", {true, v(1, 1, 9), true, std::nullopt}, StartStep::kStepDownThenInstall},
      {"a version from before versions were named serves",
       {true, std::nullopt, false, std::nullopt},
       StartStep::kStepDownThenInstall},
      {"the same version serves", {true, v(1, 2), false, std::nullopt}, StartStep::kOpenWindow},
      {"a newer version serves", {true, v(1, 10), false, std::nullopt}, StartStep::kOpenWindow},
      {"an older version installed, not serving", {false, std::nullopt, true, v(1, 1)}, StartStep::kInstall},
      {"an unmarked program installed", {false, std::nullopt, true, std::nullopt}, StartStep::kInstall},
      {"the same version installed", {false, std::nullopt, true, v(1, 2)}, StartStep::kInstall},
      {"a newer version installed", {false, std::nullopt, true, v(2)}, StartStep::kStartInstalledAsItIs},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.step, chooseStart(mine, c.found)) << c.name;
}

TEST(ProgramFileVersion, FindsTheMarkWhereverItLies) {
  struct Case {
    std::string_view name;
    // Owned bytes, since a view of a concatenated row would dangle once the temporary string is
    // gone.
    std::string bytes;
    std::optional<Version> found;
  };
  const std::string name = "KavrelProgramVersion=";
  // The name starts 10 bytes before the end of the first kReadPiece bytes, so "KavrelProg" lies in
  // one piece and "ramVersion=" in the next. A search that forgets the end of the previous piece
  // misses it.
  const std::string filler(kReadPiece - 10, 'x');
  const Case kCases[] = {
      {"in the middle", "MZ\0\0" + name + "3.4.5\n" + "tail", v(3, 4, 5)},
      {"split between two pieces", filler + name + "3.4.5\n", v(3, 4, 5)},
      {"the name alone first, as a needle may stand", "MZ" + name + '\0' + name + "2.0.1\n", v(2, 0, 1)},
      {"no mark: a build from before", "MZ plain program", std::nullopt},
      {"a mark whose version does not parse", name + "1.x.0\n", std::nullopt},
      {"a mark cut off at the end", name + "1.0.0", std::nullopt},
  };
  for (const Case& c : kCases) {
    FakePlatform os;
    os.addFile("/p/program", c.bytes);
    EXPECT_EQ(c.found, programFileVersion(os, "/p/program")) << c.name;
  }
  FakePlatform os;
  EXPECT_EQ(std::nullopt, programFileVersion(os, "/p/missing"));
}

TEST(ProgramFileVersion, ThisBuildCarriesItsOwnVersion) {
  // The running test binary may also hold the bare name from the strings in these tests, so the
  // search must go on past a name with no version behind it.
  EXPECT_EQ(programVersion(), programFileVersion(systemPlatform(), "/proc/self/exe"));
  EXPECT_EQ("KavrelProgramVersion=" + std::string(programVersionText()) + "\n", versionMark());
}

TEST(PrepareStart, StepsAnOlderHostDownAndOpensAWindowOntoAnyOther) {
  struct Case {
    std::string_view name;
    bool serving;
    std::optional<Version> version;
    bool agrees, frees;
    std::optional<std::string> installed;  // the installed program's bytes
    StartStep step;
    int stepDowns;
  };
  const std::string mark = "KavrelProgramVersion=";
  // Taken from the build's own version, so it stays newer when that version is raised.
  const Version next = v(programVersion().major + 1);
  // An older host gives way to an install only if it both agrees and frees the port. If either
  // fails, it has been asked once and the user gets a window onto it. A host of the same or a
  // newer version is not asked at all.
  const Case kCases[] = {
      {"older serving, steps down", true, v(0, 9), true, true, std::nullopt, StartStep::kStepDownThenInstall, 1},
      {"older serving, refuses", true, v(0, 9), false, true, std::nullopt, StartStep::kOpenWindow, 1},
      {"older serving, never lets go", true, v(0, 9), true, false, std::nullopt, StartStep::kOpenWindow, 1},
      {"same serving", true, programVersion(), true, true, std::nullopt, StartStep::kOpenWindow, 0},
      {"newer serving", true, next, true, true, std::nullopt, StartStep::kOpenWindow, 0},
      {"newer installed, idle", false, std::nullopt, true, true, mark + versionText(next) + "\n",
       StartStep::kStartInstalledAsItIs, 0},
      {"older installed, idle", false, std::nullopt, true, true, mark + "0.0.1\n", StartStep::kInstall, 0},
      {"unmarked installed, idle", false, std::nullopt, true, true, "MZ", StartStep::kInstall, 0},
  };
  for (const Case& c : kCases) {
    FakePlatform os;
    const fs::path installed = "/home/rana/.local/share/Trevano/PoultryFarm/KavrelPoultryFarm";
    if (c.installed) os.addFile(installed, *c.installed);
    FakeHolder holder;
    holder.serving = c.serving;
    holder.version = c.version;
    holder.agrees = c.agrees;
    holder.frees = c.frees;
    EXPECT_EQ(c.step, prepareStart(os, holder, installed)) << c.name;
    EXPECT_EQ(c.stepDowns, holder.stepDowns) << c.name;
  }
}

// A reply body read the way the transport reads it, piece by piece until the end.
std::string drain(BodySource& source) {
  std::string out;
  // A piece smaller than the body forces several reads: the 11 bytes come as 4, 4 and 3 if each
  // read fills its piece, and a read of zero bytes then ends the loop.
  char piece[4];
  for (std::size_t got = 1; got != 0;) {
    EXPECT_TRUE(source.read(piece, &got).isOk());
    out.append(piece, got);
  }
  return out;
}

TEST(StepDownRoute, OnlyTheUsersKeyStopsTheHostAndOnlyAfterTheReplyWentOut) {
  FakePlatform os;
  AccessGate gate(os, std::string(64, 'a'));
  struct Case {
    std::string_view name;
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
  };
  const std::string header(kAccessKeyHeader);
  // The other key has the same length, so it is refused for its value. The cookie is a valid one
  // made from the right key, yet it does not open this route: only the key header does.
  const Case kCases[] = {
      {"the key", "POST", {{header, std::string(64, 'a')}}, 200},
      {"no key", "POST", {}, 403},
      {"another key", "POST", {{header, std::string(64, 'b')}}, 403},
      {"the window's cookie",
       "POST",
       {{"Cookie", std::string(kAccessCookie) + "=" + windowCookieValue(gate.keyHex())}},
       403},
      {"not a POST", "GET", {{header, std::string(64, 'a')}}, 405},
  };
  for (const Case& c : kCases) {
    int asked = 0;
    Handler route = ownerOnly(gate, stepDownHandler([&asked] { ++asked; }));
    Request req;
    req.method = c.method;
    req.target = std::string(kStepDownPath);
    req.headers = c.headers;
    Response r = route(req);
    EXPECT_EQ(c.status, r.status) << c.name;
    EXPECT_EQ("no-store", r.header("Cache-Control").value_or("")) << c.name;
    if (c.status != 200) {
      // Drops the refused reply before looking at the counter, because destroying a reply can
      // itself trigger the step down, as the end of this test shows.
      r = Response();
      EXPECT_EQ(0, asked) << c.name;
      continue;
    }
    ASSERT_TRUE(r.bodySource) << c.name;
    EXPECT_EQ(0, asked) << c.name << ": not before the reply has gone out";
    EXPECT_EQ(R"({"ok":true})", drain(*r.bodySource)) << c.name;
    EXPECT_EQ("11", r.header("Content-Length").value_or("")) << c.name;
    EXPECT_EQ(1, asked) << c.name;
    // Reading to the end has already fired the callback, so destroying the body must not fire it
    // again.
    r.bodySource.reset();
    EXPECT_EQ(1, asked) << c.name << ": once";
  }
  // A reply that never went out (the connection broke) still lets the host step down.
  int asked = 0;
  Request req;
  req.method = "POST";
  // The returned reply is destroyed unread at the end of this statement, and that alone must call
  // the callback.
  stepDownHandler([&asked] { ++asked; })(req);
  EXPECT_EQ(1, asked);
}

TEST(HoldDocuments, ASaveInProgressEndsFirstAndNoLaterSaveWrites) {
  FakePlatform os;
  os.setEnv("LOCALAPPDATA", "/lad");
  const fs::path state = "/lad/Trevano/PoultryFarm/data/state.json";
  ASSERT_TRUE(atomicWrite(os, state, "[1]").isOk());

  // Takes the turn as a save would. The promise carries it out of the callback, whichever thread
  // that runs on.
  std::promise<WriteTurn> inProgress;
  awaitTurn(state, [&](WriteTurn t) { inProgress.set_value(std::move(t)); });
  WriteTurn saving = inProgress.get_future().get();

  std::atomic<bool> held = false;
  std::vector<WriteTurn> turns;
  // Needs its own thread, as holdDocuments blocks until the turn is given back below. The turns it
  // stores are read here only after the join.
  std::thread stepping([&] {
    turns = holdDocuments(os, {"state.json", "account.json"});
    held = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(held.load()) << "the save in progress has the turn";
  saving = WriteTurn();  // the save ends
  stepping.join();
  EXPECT_TRUE(held.load());

  std::atomic<bool> later = false;
  std::thread late([&] { later = atomicWrite(os, state, "[2]").isOk(); });
  // Gives the late save up to 50 times 2 ms to go wrong, and stops early if it gets through.
  for (int i = 0; i < 50 && !later; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ("[1]", os.file(state)) << "nothing written while the turns are held";
  // Must come before the join: the late save waits for this turn, so joining first would hang.
  turns.clear();  // only in this test: the real host ends without letting go
  late.join();
  EXPECT_TRUE(later.load());
}

}  // namespace
}  // namespace kavrel
