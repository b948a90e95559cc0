/*
 * Stands in front of the C library's pthread_create() and answers EAGAIN while a RefusedThreads
 * lives; otherwise the call goes on to the next pthread_create.
 */
#include "support/refused_threads.h"

#include <atomic>
#include <cerrno>

#ifndef _WIN32
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace {

// Atomic, since any thread may be creating another while a test switches this.
std::atomic<bool> refused{false};

}  // namespace

#ifndef _WIN32
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (refused.load()) return EAGAIN;
  return next(thread, attributes, start, argument);
}
#endif

namespace kolvameno::testing {

RefusedThreads::RefusedThreads() { refused.store(true); }
RefusedThreads::~RefusedThreads() { refused.store(false); }

}  // namespace kolvameno::testing
