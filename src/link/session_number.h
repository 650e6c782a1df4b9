// The number of the remote session, as the link has a generation. It moves
// on when a session opens and again when it ends (the operator's end, a
// disconnected reset), so that a request queued in one session is told from
// every request of the next: the poll thread sends a request only in the
// session it was queued for, and a reply presents only while that session is
// still the current one.
#pragma once
#include <atomic>
#include <cstdint>

class SessionNumber {
 public:
  // Either thread.
  std::uint32_t Current() const { return value_.load(); }
  // Starts the next session (or the pause after one); returns its number,
  // never kNoSession.
  std::uint32_t Advance() {
    std::uint32_t number = value_.fetch_add(1) + 1;
    if (number == 0) number = value_.fetch_add(1) + 1;
    return number;
  }

 private:
  std::atomic<std::uint32_t> value_{1};
};

// No session: no request is ever queued in it (a RemoteConnect's answer
// that opened none reports it).
constexpr std::uint32_t kNoSession = 0;

// A request that changes nothing the operator waits for (a read, a step)
// carries no change number; no pending change is ever numbered so.
constexpr std::uint32_t kNoChange = 0;

// Where a reply comes from: the link its request was taken for, the session
// it was queued in and the operator's change it carries.
struct ReplyOrigin {
  std::uint32_t linkGeneration;
  std::uint32_t session;
  std::uint32_t change;
};
