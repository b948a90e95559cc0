// The places of the connections a server serves at once, and which of them wait for their
// client.
//
// A connection just accepted takes a place. When every place is taken, it gets the place of
// the connection that has waited longest for its client, provided that one has waited at
// least the table's idle time: that connection is marked closed for another, and its session
// ends soon after (next_client_frame in session.h). So connections that never speak, or
// never speak again, cannot keep a logon out until the idle limit closes them; a connection
// at work (a logon, a call, their delays, an answer on its way) is never closed for another,
// nor one whose client is in the midst of its exchange (a client sends its next frame at
// once, long before the idle time). Only when no connection has waited that long is the
// newcomer turned away.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <limits>
#include <list>
#include <mutex>

namespace sapsim {

class ConnectionTable {
 public:
  using Clock = std::chrono::steady_clock;

  // A connection being served. Its session tells when it waits for its client and when it
  // works; it waits from the start (a message server's connection does little else).
  class Entry {
   public:
    Entry() { waiting_for_client(); }
    void waiting_for_client() { idle_since_.store(Clock::now().time_since_epoch().count()); }
    void working() { idle_since_.store(kWorking); }
    // Whether its place went to a newcomer: the session is to end.
    bool closed_for_another() const { return closed_for_another_.load(); }

   private:
    friend class ConnectionTable;
    static constexpr Clock::rep kWorking = std::numeric_limits<Clock::rep>::min();
    std::atomic<Clock::rep> idle_since_{kWorking};
    std::atomic<bool> closed_for_another_{false};
  };

  ConnectionTable(std::size_t places, std::chrono::milliseconds idle_time)
      : places_(places), idle_time_(idle_time) {}

  // Takes a place for a connection just accepted, `now`; closes a connection for it where
  // needed (see the top of this file). False when there is none to be had.
  bool take_place(Clock::time_point now);
  // Gives back the place of a connection that is never served (the server stops).
  void give_back_place();

  // A connection that holds a place is served from now on until leave().
  Entry& enter();
  void leave(Entry& entry);

  // Connections open now: those that hold a place and those closed for another that have
  // not yet ended.
  std::size_t open_connections() const;

 private:
  const std::size_t places_;
  const std::chrono::milliseconds idle_time_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // stable addresses
  std::size_t taken_ = 0;     // places taken
  std::size_t closing_ = 0;   // entries closed for another, not yet left
};

}  // namespace sapsim
