#include "rfclib/nwrfc/bounded_call.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/platform/console.h"

namespace rfc32::nwrfc {

namespace {

// The library's thread and the one job it is given at a time. Never destroyed while the
// process may still use it: the process can end at any time (from the sensor's error
// handler) while the thread waits on it. A thread whose job was left frees its Worker
// itself when the job ends.
struct Worker {
  std::mutex mutex;
  std::condition_variable wake;      // a job given
  std::condition_variable job_done;  // the job ended
  std::function<void()> job;
  bool has_job = false;
  bool done = false;
  bool abandoned = false;
};

void serve(Worker* worker) {
  // A thread's first allocation sets up its memory (with glibc an arena of its own): done
  // now, before the first job, not inside it.
  void* volatile first = std::malloc(64);
  std::free(first);
  std::unique_lock<std::mutex> lock(worker->mutex);
  for (;;) {
    worker->wake.wait(lock, [worker] { return worker->has_job; });
    std::function<void()> job = std::move(worker->job);
    worker->has_job = false;
    lock.unlock();
    try {
      job();
    } catch (...) {
      // The job's outcome stays what it was before it ran: a failure.
    }
    job = nullptr;  // what it owns goes now, on this thread
    lock.lock();
    worker->done = true;
    if (worker->abandoned) {
      lock.unlock();
      delete worker;
      return;
    }
    worker->job_done.notify_one();
  }
}

Worker*& current_worker() {
  static Worker* worker = nullptr;
  return worker;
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

Bounded run_bounded(std::function<void()> job, const Deadline& deadline) {
  start_worker();
  Worker*& worker = current_worker();
  if (worker == nullptr) {
    job();
    return Bounded::InTime;
  }
  Worker* const given = worker;
  {
    std::lock_guard<std::mutex> lock(given->mutex);
    given->job = std::move(job);
    given->has_job = true;
    given->done = false;
  }
  given->wake.notify_one();
  std::unique_lock<std::mutex> lock(given->mutex);
  if (given->job_done.wait_until(lock, deadline.at, [given] { return given->done; }))
    return Bounded::InTime;
  given->abandoned = true;
  lock.unlock();
  worker = nullptr;
  // The thread left may hold what the process's orderly end waits for (the loader's lock,
  // while a load never ends).
  kolvameno::platform::end_abruptly_from_now_on();
  return Bounded::Left;
}

}  // namespace rfc32::nwrfc
