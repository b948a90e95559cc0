/*
 * Counts places and picks the idle connection that gives its place up. A place won in take_place
 * is either handed back unserved through give_back_place or goes with the connection from enter to
 * leave. One mutex guards the counters and the list, while an entry's idle time is atomic and can
 * change during the search.
 */
#include "sapsim/connection_table.h"

namespace sapsim {

bool ConnectionTable::take_place(Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (taken_ < places_) {
    ++taken_;
    return true;
  }
  const Clock::rep latest_idle_start = (now - idle_time_).time_since_epoch().count();
  Entry* longest = nullptr;
  Clock::rep longest_since = 0;
  for (Entry& entry : entries_) {
    const Clock::rep since = entry.idle_since_.load();
    if (entry.closed_for_another() || since == Entry::kWorking || since > latest_idle_start)
      continue;
    if (longest == nullptr || since < longest_since) {
      longest = &entry;
      longest_since = since;
    }
  }
  if (longest == nullptr) return false;
  // taken_ stays as it is, since the place only changes hands; closing_ counts the old connection
  // until it leaves.
  longest->closed_for_another_.store(true);  // its place is the newcomer's
  ++closing_;
  return true;
}

void ConnectionTable::give_back_place() {
  std::lock_guard<std::mutex> lock(mutex_);
  --taken_;
}

ConnectionTable::Entry& ConnectionTable::enter() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.emplace_back();
}

void ConnectionTable::leave(Entry& entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A connection closed for another owns no place any more: lowering taken_ here would free the
  // newcomer's.
  if (entry.closed_for_another()) {
    --closing_;
  } else {
    --taken_;
  }
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (&*it == &entry) {
      entries_.erase(it);
      break;
    }
  }
}

std::size_t ConnectionTable::open_connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_ + closing_;
}

}  // namespace sapsim
