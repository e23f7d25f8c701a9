#include "main.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "access.h"
#include "backups.h"
#include "installer.h"
#include "platform/listener.h"
#include "platform/platform.h"
#include "routes.h"
#include "second_start.h"
#include "server.h"
#include "stale_files.h"
#include "takeover.h"
#include "uninstall.h"
#include "uninstall_entry.h"
#include "window.h"

namespace kavrel {

namespace {

constexpr std::chrono::milliseconds kPauseBeforeWindow{250};
constexpr int kServingThreads = 2;

bool hasRunSwitch(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--run") != args.end();
}

// True when this process is a copy outside the install folder that has just installed itself; a copy
// that could not install serves from where it is.
bool isStrayCopy(const InstallResult& installed) { return installed.status.isOk() && !installed.runningIsInstalled; }

}  // namespace

int hostMain(const std::vector<std::string>& args) {
  Platform& os = systemPlatform();

  if (std::find(args.begin(), args.end(), kUninstallSwitch) != args.end())
    return uninstallProgram(os, localPortHolder(os));

  // A copy from elsewhere looks first at what serves and what is installed: it takes over from an older
  // version, and leaves the same or a newer one as it is.
  std::chrono::milliseconds waitForOldCopy = std::chrono::seconds(1);
  InstallResult installed;
  switch (runningIsInstalledProgram(os) ? StartStep::kInstall
                                        : prepareStart(os, localPortHolder(os), installedProgramPath(os))) {
    case StartStep::kStartInstalledAsItIs:
      startInstalled(os, installedProgramPath(os));
      return 0;
    case StartStep::kOpenWindow:  // as a second start: the port is taken below
      installed.status = Status::invalid("the same or a newer version serves");
      break;
    case StartStep::kStepDownThenInstall:
      waitForOldCopy = kOldProgramLimit;  // the old process may still hold its file for a moment
      [[fallthrough]];
    case StartStep::kInstall:
      installed = installSelf(os, waitForOldCopy);
      break;
  }
  if (isStrayCopy(installed) && !hasRunSwitch(args)) {
    startInstalled(os, installed.installPath);  // the installed copy takes over from here
    return 0;
  }

  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io);
  if (!listenExclusively(acceptor, kPort).isOk()) {  // the port is taken: show it only if it is ours
    openOntoRunningHost(os);
    return 0;
  }
  removeStaleTemporaries(os, {"state.json", "account.json"});  // holding the port, no other instance writes them

  std::string key;
  // A key that cannot be kept serves this run alone: the window still works, a second start finds no key.
  // With no random bytes at all the key stays empty, and a host without a key lets nobody in.
  if (!loadOrCreateAccessKey(os, &key).isOk()) randomHex(os, kAccessKeyBytes, &key).ignoreError();
  AccessGate gate(os, key);
  std::optional<BackupKeeper> backups(std::in_place, os);
  backups->startWorker();
  std::promise<void> stepDown;
  std::atomic<bool> stepDownAsked = false;
  Router routes = buildRoutes(os, *backups, gate);
  routes.exact(std::string(kStepDownPath), ownerOnly(gate, stepDownHandler([&] {
                                                       if (!stepDownAsked.exchange(true)) stepDown.set_value();
                                                     })));
  Server server(io, std::move(acceptor), hostHandler(std::move(routes)));
  server.start();
  auto work = boost::asio::make_work_guard(io);  // keeps serving even if the listener fails
  std::vector<std::thread> threads;
  for (int i = 0; i < kServingThreads; ++i)
    threads.emplace_back([&io] {
      while (true) {
        try {
          io.run();
          return;
        } catch (...) {
          // A failed connection must not take the service down with it.
        }
      }
    });

  std::this_thread::sleep_for(kPauseBeforeWindow);
  std::string code = gate.newCode();
  openApp(os, code.empty() ? appAddress() : windowAddress(code));

  // Serves until a newer copy or the removal asks it to step down; nothing else ends it from inside.
  stepDown.get_future().wait();
  endAfterStepDown(os, {"state.json", "account.json"}, [&backups] { backups.reset(); });
}

}  // namespace kavrel
