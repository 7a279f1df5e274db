// Preloaded into a run of the game (LD_PRELOAD) by the desktop frame bench:
// counts the heap allocations made on the main thread, split into C++
// allocations (operator new: the game, the engine, the UI) and every malloc
// (the GL driver's and the window system's too). The game reads the counts
// through toehold_main_thread_allocations(), which it finds only when this
// library is loaded.
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

pthread_t gCounterMainThread;
bool gCounterStarted = false;
std::atomic<unsigned long> gCounterNews{0}, gCounterMallocs{0};

__attribute__((constructor)) void CounterStart() {
  gCounterMainThread = pthread_self();
  gCounterStarted = true;
}

inline void CountMalloc() {
  if (gCounterStarted && pthread_equal(pthread_self(), gCounterMainThread))
    gCounterMallocs.fetch_add(1, std::memory_order_relaxed);
}

inline void* CountNew(size_t size, size_t alignment) {
  if (gCounterStarted && pthread_equal(pthread_self(), gCounterMainThread)) {
    gCounterNews.fetch_add(1, std::memory_order_relaxed);
    gCounterMallocs.fetch_add(1, std::memory_order_relaxed);
  }
  if (size == 0) size = 1;
  return alignment ? __libc_memalign(alignment, size) : __libc_malloc(size);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void toehold_main_thread_allocations(unsigned long* news,
                                                                            unsigned long* mallocs) {
  *news = gCounterNews.load(std::memory_order_relaxed);
  *mallocs = gCounterMallocs.load(std::memory_order_relaxed);
}

void* malloc(size_t size) {
  CountMalloc();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  CountMalloc();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  CountMalloc();
  return __libc_realloc(p, size);
}

}  // extern "C"

void* operator new(size_t size) {
  if (void* p = CountNew(size, 0)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* p = CountNew(size, 0)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return CountNew(size, 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return CountNew(size, 0);
}
void* operator new(size_t size, std::align_val_t alignment) {
  if (void* p = CountNew(size, static_cast<size_t>(alignment))) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t alignment) {
  if (void* p = CountNew(size, static_cast<size_t>(alignment))) return p;
  throw std::bad_alloc();
}
