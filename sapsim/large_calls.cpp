/*
 * Passes a single turn between threads: take_turn waits on the condition variable, end_turn wakes
 * one waiter, and stop wakes them all so that they give up.
 */
#include "sapsim/large_calls.h"

#include <chrono>

namespace sapsim {

bool LargeCalls::take_turn(int limit_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!turn_free_.wait_for(lock, std::chrono::milliseconds(limit_ms),
                           [this] { return stopped_ || !taken_; }) ||
      stopped_) {
    return false;
  }
  taken_ = true;
  return true;
}

void LargeCalls::end_turn() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taken_ = false;
  }
  turn_free_.notify_one();
}

void LargeCalls::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  turn_free_.notify_all();
}

void LargeCalls::resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = false;
}

bool LargeCallTurn::hold() {
  // A turn already held is not asked for again: take_turn would wait for this same holder until
  // the limit.
  if (calls_ == nullptr || held_) return true;
  held_ = calls_->take_turn(kTurnWaitLimitMs);
  return held_;
}

void LargeCallTurn::end() {
  if (held_) calls_->end_turn();
  held_ = false;
}

}  // namespace sapsim
