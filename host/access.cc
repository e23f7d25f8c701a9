/*
 * Lets in only requests that prove they come from the user who runs the host, by a secret key or a
 * cookie value derived from it. An AccessGate built with the key judges the headers, and
 * ownerOnly() and ownerOrWindow() ask it before the inner handler runs. A browser gets its cookie
 * through windowCodeHandler() and newCode(), then openWindowHandler() and redeem(). The handlers
 * hold the gate by reference, so it must outlive them.
 */
#include "access.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "address.h"
#include "atomic_write.h"
#include "file_io.h"
#include "folders.h"
#include "sha256.h"

namespace kavrel {

namespace {

// At most this many codes wait to be redeemed; a newer one pushes out the oldest.
constexpr std::size_t kMaxCodes = 32;

bool isHexKey(std::string_view text) {
  std::string bytes;
  return text.size() == 2 * kAccessKeyBytes && fromHex(text, &bytes);
}

std::string keyBytes(std::string_view keyHex) {
  std::string bytes;
  fromHex(keyHex, &bytes);
  return bytes;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of `name` in the query `query` ("a=1&b=2"), without any decoding.
std::optional<std::string_view> queryValue(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // The character after the name must be '=', so "codex=1" is not taken for "code". Asked for
    // "b" in "a=1&b=2", the first pass drops "a=1&" and the second returns "2".
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
      return pair.substr(name.size() + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

Response noStoreError(int status, std::string_view message) {
  Response r = errorReply(status, message);
  r.headers.insert(r.headers.begin(), {"Cache-Control", "no-store"});
  return r;
}

Response forbidden() { return noStoreError(403, R"({"error":"forbidden"})"); }

}  // namespace

Status readAccessKey(Platform& os, std::string* keyHex) {
  std::string text;
  if (Status s = readFile(os, dataFolder(os) / kAccessKeyFile, &text); !s.isOk()) return s;
  if (!isHexKey(text)) return Status::invalid(std::string(kAccessKeyFile) + ": not a key");
  *keyHex = std::move(text);
  return Status::ok();
}

Status loadOrCreateAccessKey(Platform& os, std::string* keyHex) {
  fs::path path = dataPath(os, kAccessKeyFile);
  if (readAccessKey(os, keyHex).isOk()) {
    // Whatever loosened it, the key stays the user's alone; where the mode cannot be set, the key is
    // still read and the folder's own permissions keep other accounts out.
    os.setMode(path, 0600).ignoreError();
    return Status::ok();
  }
  std::string fresh;
  if (Status s = randomHex(os, kAccessKeyBytes, &fresh); !s.isOk()) return s;
  // The key is handed out only once it is on disk; otherwise the host would serve with a key no
  // other program could read.
  if (Status s = atomicWrite(os, path, fresh); !s.isOk()) return s;
  *keyHex = std::move(fresh);
  return Status::ok();
}

Status randomHex(Platform& os, std::size_t count, std::string* out) {
  std::string bytes(count, '\0');
  if (Status s = os.randomBytes(bytes); !s.isOk()) return s;
  *out = toHex(bytes);
  return Status::ok();
}

// The nonce goes in as text, so the same digits in another case give another answer. The word
// "hello" keeps this message from ever equaling the one behind the cookie.
std::string challengeAnswer(std::string_view keyHex, std::string_view nonceHex) {
  return toHex(hmacSha256(keyBytes(keyHex), "kavrel hello " + std::string(nonceHex)));
}

std::string windowCookieValue(std::string_view keyHex) { return toHex(hmacSha256(keyBytes(keyHex), "kavrel window")); }

std::string windowAddress(std::string_view code) { return appAddress() + "open?code=" + std::string(code); }

// keyHex_ must stay declared before cookie_: the cookie is computed from the member, as the
// parameter has been moved from by then.
AccessGate::AccessGate(Platform& os, std::string keyHex, Clock now)
    : os_(os), keyHex_(std::move(keyHex)), cookie_(windowCookieValue(keyHex_)), now_(std::move(now)) {}

bool AccessGate::fromOwner(const Request& req) const {
  if (!isHexKey(keyHex_)) return false;  // a host without a key lets nobody in
  // A wrong key returns at once, so `found` is still true at the end only when there was exactly
  // one key header and it matched.
  bool found = false;
  for (const auto& [name, value] : req.headers)
    if (equalsIgnoreCase(name, kAccessKeyHeader)) {
      if (found) return false;  // two keys: neither counts
      found = sameSecret(trim(value), keyHex_);
      if (!found) return false;
    }
  return found;
}

bool AccessGate::fromOwnerOrWindow(const Request& req) const {
  if (fromOwner(req)) return true;
  // The constructor derives cookie_ even from a malformed key, so the key is checked here before
  // that value may count.
  if (!isHexKey(keyHex_)) return false;
  for (const auto& [name, value] : req.headers) {
    if (!equalsIgnoreCase(name, "Cookie")) continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      std::size_t semi = rest.find(';');
      std::string_view pair = trim(rest.substr(0, semi));
      std::size_t eq = pair.find('=');
      if (eq != std::string_view::npos && pair.substr(0, eq) == kAccessCookie &&
          sameSecret(pair.substr(eq + 1), cookie_))
        return true;
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  return false;
}

std::string AccessGate::newCode() {
  std::string code;
  if (!randomHex(os_, kAccessKeyBytes, &code).isOk()) return {};
  std::lock_guard lock(mu_);
  auto now = now_();
  std::erase_if(codes_, [&](const auto& c) { return c.second <= now; });
  // Expired codes have gone by now. With 32 left, one is erased and the new one makes 32 again;
  // since all live equally long, the earliest to expire is the oldest.
  if (codes_.size() >= kMaxCodes)
    codes_.erase(std::min_element(codes_.begin(), codes_.end(),
                                  [](const auto& a, const auto& b) { return a.second < b.second; }));
  codes_.emplace(code, now + kCodeLifetime);
  return code;
}

bool AccessGate::redeem(std::string_view code) {
  std::lock_guard lock(mu_);
  auto now = now_();
  // Compared one by one in constant time: a lookup by value would tell by its timing how close a guess came.
  for (auto it = codes_.begin(); it != codes_.end(); ++it)
    if (sameSecret(it->first, code)) {
      // The code is spent even when it has expired, and under the same lock as the search, so two
      // threads cannot both redeem it. Issued at second 0, it is good at 119 and refused at 120.
      bool fresh = it->second > now;
      codes_.erase(it);
      return fresh;
    }
  return false;
}

Handler ownerOnly(const AccessGate& gate, Handler inner) {
  return
      [&gate, inner = std::move(inner)](const Request& req) { return gate.fromOwner(req) ? inner(req) : forbidden(); };
}

Handler ownerOrWindow(const AccessGate& gate, Handler inner) {
  return [&gate, inner = std::move(inner)](const Request& req) {
    return gate.fromOwnerOrWindow(req) ? inner(req) : forbidden();
  };
}

Handler jsonPostsOnly(Handler inner) {
  return [inner = std::move(inner)](const Request& req) {
    if (req.method == "POST") {
      std::string_view type = req.header("Content-Type").value_or("");
      // "application/json; charset=utf-8" is cut at the semicolon before the comparison; a missing
      // header counts as empty and is refused.
      if (!equalsIgnoreCase(trim(type.substr(0, type.find(';'))), "application/json"))
        return noStoreError(415, R"({"error":"not json"})");
    }
    return inner(req);
  };
}

Handler helloHandler(const AccessGate& gate) {
  return [&gate](const Request& req) {
    std::optional<std::string_view> nonce = queryValue(req.query(), "nonce");
    std::string bytes;
    // No key is asked for, as the caller is still finding out whom it talks to. `bytes` serves
    // only to check the digits.
    if (req.method != "GET" || !nonce || nonce->size() != 2 * kAccessKeyBytes || !fromHex(*nonce, &bytes))
      return noStoreError(400, R"({"error":"bad challenge"})");
    Response r;
    r.set("Cache-Control", "no-store");
    r.set("Content-Type", "text/plain; charset=utf-8");
    r.setBody(challengeAnswer(gate.keyHex(), *nonce));
    return r;
  };
}

Handler windowCodeHandler(AccessGate& gate) {
  return ownerOnly(gate, [&gate](const Request& req) {
    if (req.method != "POST") return noStoreError(405, R"({"error":"post only"})");
    std::string code = gate.newCode();
    if (code.empty()) return noStoreError(500, R"({"error":"no code"})");
    Response r;
    r.set("Cache-Control", "no-store");
    r.set("Content-Type", "application/json; charset=utf-8");
    r.setBody(R"({"code":")" + code + R"("})");
    return r;
  });
}

Handler openWindowHandler(AccessGate& gate) {
  return [&gate](const Request& req) {
    Response r;
    r.status = 303;
    r.set("Cache-Control", "no-store");
    // The code stands in this address, and the browser must not pass it on as the referrer.
    r.set("Referrer-Policy", "no-referrer");
    std::optional<std::string_view> code = queryValue(req.query(), "code");
    // A refused code gets the same redirect without a cookie, so a window that already holds a
    // good one still gets in.
    if (code && gate.redeem(*code))
      r.set("Set-Cookie", std::string(kAccessCookie) + "=" + windowCookieValue(gate.keyHex()) +
                              "; HttpOnly; SameSite=Strict; Path=/");
    r.set("Location", "/");
    r.setBody("");
    return r;
  };
}

}  // namespace kavrel
