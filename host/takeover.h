#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string_view>
#include <vector>

#include "atomic_write.h"
#include "http_message.h"
#include "platform/platform.h"
#include "version.h"

namespace kavrel {

// An update started while an older version serves: the new copy asks the running host to step down,
// waits for the port to be free, puts itself in the old one's place and starts it. The running host
// answers the request, lets a save in progress finish and ends.

// The route a running host is asked to step down on (POST, with the user's key).
inline constexpr std::string_view kStepDownPath = "/api/step-down";

// What a copy started outside the install folder finds before it installs.
struct Found {
  bool oursServing = false;                 // this user's own host holds the port
  std::optional<Version> servingVersion;    // the version it names; nothing: older than any that names one
  bool installed = false;                   // an installed program exists
  std::optional<Version> installedVersion;  // its version; nothing: older than any that names one
};

enum class StartStep {
  kInstall,               // install (or replace an older installed copy) and hand over, as a first start does
  kStepDownThenInstall,   // an older version serves: it steps down first, then this copy installs
  kOpenWindow,            // the same or a newer version serves: a window onto it, nothing installed
  kStartInstalledAsItIs,  // a newer version is installed and nothing of ours serves: start it unchanged
};

// The step for a copy of version `mine`: an older copy never replaces a newer installed one.
StartStep chooseStart(const Version& mine, const Found& found);

// The version written into the program file at `program`, or nothing when it names none (a build from
// before versions were written into the file) or cannot be read.
std::optional<Version> programFileVersion(Platform& os, const fs::path& program);

// The holder of the program's port, as another process of the program sees it.
class PortHolder {
 public:
  virtual ~PortHolder() = default;
  // True when this user's own host holds the port; `*version` is the version it names, if any.
  virtual bool oursServing(std::optional<Version>* version) = 0;
  // Asks this user's own host to step down; true when it agreed.
  virtual bool stepDown() = 0;
  // True once the port can be bound again, within `limit`.
  virtual bool waitUntilFree(std::chrono::milliseconds limit) = 0;
};

// The real port, on 127.0.0.1.
PortHolder& localPortHolder(Platform& os);

// How long the new copy waits for the old host to end, and then for its program file to be let go.
inline constexpr std::chrono::milliseconds kStepDownLimit{30000};
inline constexpr std::chrono::milliseconds kOldProgramLimit{15000};

// What a copy started outside the install folder does before installing. kStepDownThenInstall is
// returned only once the old host has ended; when it does not agree or does not end in time the copy
// opens a window onto it instead (kOpenWindow).
StartStep prepareStart(Platform& os, PortHolder& holder, const fs::path& installPath);

// The serving host's side: POST answers {"ok":true} and, once the reply has gone out, calls `asked`.
// Other methods get 405. The caller guards it with the user's key.
Handler stepDownHandler(std::function<void()> asked);

// Waits for the saves of `documents` (in the data folder) in progress to finish and holds their turns,
// so that no later save writes anything while they are held.
std::vector<WriteTurn> holdDocuments(Platform& os, std::initializer_list<std::string_view> documents);

// Ends the serving host after a step-down: waits for the saves of `documents` (in the data folder) in
// progress to finish, keeps any later one from starting, calls `stopWork` (the backups' worker, which
// finishes a copy in progress) and ends the process with status 0, which releases the port.
[[noreturn]] void endAfterStepDown(Platform& os, std::initializer_list<std::string_view> documents,
                                   const std::function<void()>& stopWork);

}  // namespace kavrel
