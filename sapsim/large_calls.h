// Large calls take turns, so that many of them at once cost the memory of one.
//
// A call is large when its request frame or the table lines of its answer pass
// kLargeCallBytes: only a client that sends or asks for big tables makes one (the sensor's
// calls and answers are a few kilobytes). Each such call holds its request, its decoded form
// and its answer, several times the size of a frame of 4 MiB, from the moment its request
// turns out large (before the rest of it is taken in) or its answer does (before it is
// built) until the answer is sent, its delay included. Large calls wait for one another;
// all other calls never wait for them. The rest of a large request must come within
// kTurnWaitLimitMs of its turn, or its connection is closed: a client that sends slowly
// holds the turn no longer than the others wait for it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sapsim {

inline constexpr std::uint64_t kLargeCallBytes = 64u << 10;

// The longest a large call waits for its turn, and the longest the rest of a large request
// may take to come in once it has the turn; then its connection is closed. 15 s: no client
// waits longer for an answer, the largest CallTimeoutMs of the library's Rfc32.cfg
// (kMaxCallTimeoutMs, rfclib/core/library_settings.h, which sapsim does not stand on; the
// library's tests hold the two equal).
inline constexpr int kTurnWaitLimitMs = 15000;

class LargeCalls {
 public:
  // Waits until no other large call holds the turn and takes it. False when `limit_ms`
  // passed first or the calls are stopped.
  bool take_turn(int limit_ms);
  void end_turn();

  // From stop() on, every wait for a turn returns false at once, until resume().
  void stop();
  void resume();

 private:
  std::mutex mutex_;
  std::condition_variable turn_free_;
  bool taken_ = false;
  bool stopped_ = false;
};

// A turn held by one session: taken on demand, ended at the latest with the holder.
class LargeCallTurn {
 public:
  explicit LargeCallTurn(LargeCalls* calls) : calls_(calls) {}  // null: calls never wait
  ~LargeCallTurn() { end(); }
  LargeCallTurn(const LargeCallTurn&) = delete;
  LargeCallTurn& operator=(const LargeCallTurn&) = delete;

  // Holds the turn (taking it when not yet held); false when it could not be had in time.
  bool hold();
  void end();

 private:
  LargeCalls* calls_;
  bool held_ = false;
};

}  // namespace sapsim
