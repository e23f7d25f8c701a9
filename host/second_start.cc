#include "second_start.h"

#include <string_view>

#include "access.h"
#include "atomic_write.h"
#include "folders.h"
#include "retry.h"
#include "running_host.h"
#include "sha256.h"
#include "window.h"

namespace kavrel {

namespace {

// A host that has just bound the port writes its key a moment later: a start that raced it looks again
// every kKeyPause for this long.
constexpr std::chrono::milliseconds kKeyWait{1600};
constexpr std::chrono::milliseconds kKeyPause{400};

// The code in the holder's {"code":"..."}, or nothing when the reply is anything else.
std::string codeFrom(const HostReply& reply) {
  constexpr std::string_view kHead = R"({"code":")", kTail = R"("})";
  std::string_view body = reply.body;
  if (reply.status != 200 || body.size() != kHead.size() + 2 * kAccessKeyBytes + kTail.size()) return {};
  if (body.substr(0, kHead.size()) != kHead || body.substr(body.size() - kTail.size()) != kTail) return {};
  std::string code(body.substr(kHead.size(), 2 * kAccessKeyBytes)), bytes;
  return fromHex(code, &bytes) ? code : std::string();
}

// The user's key once the holder has proved to hold it too; empty when it has not.
std::string provenKey(Platform& os) {
  std::string key;
  bool read = retryFor(os, kKeyWait, kKeyPause, [&] { return readAccessKey(os, &key).isOk(); });
  return read && holderIsOurs(os, key) ? key : std::string();
}

}  // namespace

void openOntoRunningHost(Platform& os) {
  if (std::string key = provenKey(os); !key.empty()) {
    HostReply reply;
    std::string code;
    if (callRunningHost(key, "POST", "/api/window", "", &reply).isOk()) code = codeFrom(reply);
    // Without a code the page still opens, and tells the user to open the program again.
    openApp(os, code.empty() ? appAddress() : windowAddress(code));
    return;
  }
  fs::path page = portTakenPagePath(os);
  if (atomicWrite(os, page, portTakenPage()).isOk()) openApp(os, fileAddress(os, page));
}

fs::path portTakenPagePath(Platform& os) { return localRoot(os) / "port-taken.html"; }

std::string portTakenPage() {
  return R"(<!doctype html>
<html lang="bn">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Kavrel Poultry Farm</title>
<style>
body { font-family: "Noto Sans Bengali", "Nirmala UI", sans-serif; background: #f4f7f2; color: #1f2d1f; margin: 0; }
main { max-width: 36rem; margin: 12vh auto; background: #fff; border-radius: 12px; padding: 2rem;
       box-shadow: 0 2px 12px rgba(0, 0, 0, .08); line-height: 1.7; }
h1 { font-size: 1.35rem; color: #8a2d1f; margin-top: 0; }
</style>
</head>
<body>
<main>
<h1>ফার্মের পোর্ট অন্য একটি প্রোগ্রাম দখল করে আছে</h1>
<p>কাভরেল পোল্ট্রি ফার্ম যে পোর্টে (১৭৮৫২) চলে, সেটি এখন অন্য একটি প্রোগ্রামের হাতে। আপনার খামারের তথ্য ও লগইন
সুরক্ষিত রাখতে প্রোগ্রামটি সেখানে কোনো জানালা খোলেনি।</p>
<p>অন্য প্রোগ্রামটি বন্ধ করুন, অথবা কম্পিউটার আবার চালু করুন; তারপর কাভরেল পোল্ট্রি ফার্ম আবার খুলুন।</p>
</main>
</body>
</html>
)";
}

std::string fileAddress(Platform& os, const fs::path& path) {
  std::string text = utf8FromPath(path);
  if (os.kind() == Platform::Kind::kWindows)
    for (char& c : text)
      if (c == '\\') c = '/';
  std::string out = text.starts_with('/') ? "file://" : "file:///";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::string_view("-._~/:").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace kavrel
