#include "rfclib/nwrfc/bounded_call.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "base/platform/console.h"

namespace rfc32::nwrfc {

namespace {

// How long the library's thread looks for its next job before it goes to sleep. The steps of
// a check follow each other closely (the logon, the call and the logoff a fraction of a
// millisecond apart when the system answers at once), and a thread woken from its sleep
// starts only tens of microseconds later, inside the measured time of the step.
constexpr std::chrono::microseconds kLookForTheNextJob{200};

// The library's thread and the one job it is given at a time. Never destroyed while the
// process may still use it: the process can end at any time (from the sensor's error
// handler) while the thread waits on it. A thread whose job was left frees its Worker
// itself when the job ends.
struct Worker {
  std::mutex mutex;
  std::condition_variable wake;      // a job given
  std::condition_variable job_done;  // the job ended
  std::function<void()> job;
  std::atomic<bool> has_job{false};  // set under the mutex; looked at without it too
  bool asleep = false;               // the thread waits for `wake`
  bool done = false;
  bool abandoned = false;
  // Of a job that threw, what it threw, in words. Not a std::string: made while memory may
  // have run out.
  char thrown[128] = {};
};

// What the exception being handled says, into `text`, without allocating.
void tell_thrown(char (&text)[128]) {
  const char* what = "an exception of unknown kind";
  try {
    throw;
  } catch (const std::bad_alloc&) {
    what = "out of memory";
  } catch (const std::exception& exception) {
    what = exception.what();
  } catch (...) {
  }
  std::strncpy(text, what, sizeof text - 1);
  text[sizeof text - 1] = '\0';
}

// Waits for a job: for a short while awake, then asleep.
std::unique_lock<std::mutex> next_job(Worker* worker) {
  const Clock::time_point until = Clock::now() + kLookForTheNextJob;
  while (!worker->has_job.load(std::memory_order_acquire) && Clock::now() < until)
    std::this_thread::yield();
  std::unique_lock<std::mutex> lock(worker->mutex);
  while (!worker->has_job.load()) {
    worker->asleep = true;
    worker->wake.wait(lock);
    worker->asleep = false;
  }
  return lock;
}

void serve(Worker* worker) {
  // A thread's first allocation sets up its memory (with glibc an arena of its own): done
  // now, before the first job, not inside it.
  void* volatile first = std::malloc(64);
  std::free(first);
  for (;;) {
    std::unique_lock<std::mutex> lock = next_job(worker);
    std::function<void()> job = std::move(worker->job);
    worker->has_job.store(false);
    lock.unlock();
    char thrown[128] = {};
    try {
      job();
    } catch (...) {
      // What the job found is not to be read: its caller reports the throw instead.
      tell_thrown(thrown);
    }
    job = nullptr;  // what it owns goes now, on this thread
    lock.lock();
    std::memcpy(worker->thrown, thrown, sizeof thrown);
    worker->done = true;
    if (worker->abandoned) {
      lock.unlock();
      delete worker;
      return;
    }
    lock.unlock();
    worker->job_done.notify_one();
  }
}

Worker*& current_worker() {
  static Worker* worker = nullptr;
  return worker;
}

// Starts the library's thread when none runs.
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

}  // namespace

Bounded run_bounded(std::function<void()> job, const Deadline& deadline) {
  start_worker();
  Worker*& worker = current_worker();
  if (worker == nullptr) return {Bounded::Failed, "no thread for the SDK's call"};
  Worker* const given = worker;
  std::unique_lock<std::mutex> lock(given->mutex);
  given->job = std::move(job);
  given->done = false;
  given->has_job.store(true, std::memory_order_release);
  if (given->asleep) given->wake.notify_one();
  if (given->job_done.wait_until(lock, deadline.at, [given] { return given->done; })) {
    if (given->thrown[0] != '\0') return {Bounded::Failed, given->thrown};
    return {Bounded::InTime, {}};
  }
  given->abandoned = true;
  lock.unlock();
  worker = nullptr;
  // The thread left may hold what the process's orderly end waits for (the loader's lock,
  // while a load never ends).
  kolvameno::platform::end_abruptly_from_now_on();
  return {Bounded::Left, {}};
}

}  // namespace rfc32::nwrfc
