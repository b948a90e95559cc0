#include "rfclib/nwrfc/bounded_call.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

namespace rfc32::nwrfc {

namespace {

using Clock = std::chrono::steady_clock;

// How often the library's thread looks at the watched call's deadline: a watch begins and
// ends without waking the thread (no system call on the caller's way), and a deadline is
// noticed at most this late.
constexpr std::chrono::milliseconds kLookEvery{20};

// The library's thread: the one job it is given at a time, or the one call it watches. Never
// destroyed while the process may still use it: the process can end at any time (from the
// sensor's error handler) while the thread waits on it. A thread whose job was left to run
// frees its Worker itself when the job ends.
struct Worker {
  std::mutex mutex;
  std::condition_variable wake;      // a job given
  std::condition_variable job_done;  // the job ended
  std::condition_variable fired;     // on_late has returned
  std::thread::id id;

  std::function<void()> job;
  bool has_job = false;
  bool done = false;
  bool abandoned = false;

  bool watching = false;  // a watched call runs on the caller's thread
  Clock::time_point deadline;
  std::function<void()> on_late;
  bool late = false;    // on_late ran (or runs) for the current watch
  bool firing = false;  // on_late runs now
};

// Runs what the caller's watched call is late for, once, without the lock.
void fire(Worker* worker, std::unique_lock<std::mutex>& lock) {
  worker->late = true;
  worker->firing = true;
  std::function<void()> on_late = worker->on_late;
  lock.unlock();
  try {
    on_late();
  } catch (...) {
    // The timeout was recorded or it was not; the call ends as late either way.
  }
  lock.lock();
  worker->firing = false;
  worker->fired.notify_all();
}

void serve(Worker* worker) {
  // A thread's first allocation sets up its memory (with glibc an arena of its own): done
  // now, while the caller still loads the SDK, not inside a call.
  void* volatile first = std::malloc(64);
  std::free(first);
  std::unique_lock<std::mutex> lock(worker->mutex);
  worker->id = std::this_thread::get_id();
  for (;;) {
    if (worker->has_job) {
      std::function<void()> job = std::move(worker->job);
      worker->has_job = false;
      lock.unlock();
      try {
        job();
      } catch (...) {
        // The job's outcome stays what it was before it ran: a failure.
      }
      job = nullptr;
      lock.lock();
      worker->done = true;
      worker->job_done.notify_all();
      if (worker->abandoned) {
        lock.unlock();
        delete worker;
        return;
      }
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (worker->watching && !worker->late && now >= worker->deadline) {
      fire(worker, lock);
      continue;
    }
    Clock::time_point until = now + kLookEvery;
    if (worker->watching && !worker->late) until = std::min(until, worker->deadline);
    worker->wake.wait_until(lock, until);
  }
}

Worker*& current_worker() {
  static Worker* worker = nullptr;
  return worker;
}

Bounded watched(Worker* worker, std::function<void()>& job, int timeout_ms,
                std::function<void()>& on_late) {
  {
    std::lock_guard<std::mutex> lock(worker->mutex);
    worker->watching = true;
    worker->late = false;
    worker->deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    worker->on_late = std::move(on_late);
  }
  try {
    job();
  } catch (...) {
  }
  std::unique_lock<std::mutex> lock(worker->mutex);
  worker->watching = false;
  // A handler told of the deadline may still be at work (and use the library): the caller
  // goes on only once it has returned.
  worker->fired.wait(lock, [worker] { return !worker->firing; });
  worker->on_late = nullptr;
  return worker->late ? Bounded::Late : Bounded::InTime;
}

Bounded handed_on(Worker*& worker, std::function<void()>& job, int timeout_ms) {
  std::unique_lock<std::mutex> lock(worker->mutex);
  worker->job = std::move(job);
  worker->has_job = true;
  worker->done = false;
  worker->wake.notify_one();
  Worker* const given = worker;
  if (given->job_done.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [given] { return given->done; }))
    return Bounded::InTime;
  given->abandoned = true;
  lock.unlock();
  worker = nullptr;
  return Bounded::Left;
}

}  // namespace

void start_worker() {
  Worker*& worker = current_worker();
  if (worker != nullptr) return;
  auto* fresh = new Worker;
  try {
    std::thread(serve, fresh).detach();
  } catch (const std::system_error&) {
    delete fresh;
    return;
  }
  worker = fresh;
}

Bounded run_bounded(std::function<void()> job, int timeout_ms, std::function<void()> on_late) {
  start_worker();
  Worker*& worker = current_worker();
  bool on_worker = false;
  if (worker != nullptr) {
    std::lock_guard<std::mutex> lock(worker->mutex);
    on_worker = worker->id == std::this_thread::get_id();
  }
  if (worker == nullptr || on_worker) {
    job();
    return Bounded::InTime;
  }
  if (on_late) return watched(worker, job, timeout_ms, on_late);
  return handed_on(worker, job, timeout_ms);
}

}  // namespace rfc32::nwrfc
