#include "rfclib/nwrfc/bounded_call.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace rfc32::nwrfc {

namespace {

// A worker thread and the one job it is given at a time. Never destroyed while the process
// may still use it: the process can end at any time (from the sensor's error handler) while
// the thread waits on it. A worker whose job was left to run frees itself when it ends.
struct Worker {
  std::mutex mutex;
  std::condition_variable job_given;
  std::condition_variable job_done;
  std::function<void()> job;
  bool has_job = false;
  bool done = false;
  bool abandoned = false;
};

void serve(Worker* worker) {
  std::unique_lock<std::mutex> lock(worker->mutex);
  for (;;) {
    worker->job_given.wait(lock, [worker] { return worker->has_job; });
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
  }
}

Worker*& current_worker() {
  static Worker* worker = nullptr;
  return worker;
}

}  // namespace

bool run_bounded(std::function<void()> job, int timeout_ms) {
  Worker*& worker = current_worker();
  if (worker == nullptr) {
    auto* fresh = new Worker;
    try {
      std::thread(serve, fresh).detach();
    } catch (const std::system_error&) {
      delete fresh;
      job();
      return true;
    }
    worker = fresh;
  }
  std::unique_lock<std::mutex> lock(worker->mutex);
  worker->job = std::move(job);
  worker->has_job = true;
  worker->done = false;
  worker->job_given.notify_one();
  Worker* const given = worker;
  if (given->job_done.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [given] { return given->done; }))
    return true;
  given->abandoned = true;
  lock.unlock();
  worker = nullptr;
  return false;
}

}  // namespace rfc32::nwrfc
