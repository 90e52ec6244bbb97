#pragma once
// For tests of the places that start threads: while a NoNewThreads lives, no thread of the
// process can be started, as when memory has run out. Each new thread asks for a stack larger
// than the address space (the process-wide default, so the dialog and preview libraries loaded
// by path are held too), and std::thread throws std::system_error.

#include <pthread.h>

#include <cstddef>

namespace wedm::test {

class NoNewThreads {
  public:
    NoNewThreads() {
        pthread_getattr_default_np(&before_);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t{1} << 52);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~NoNewThreads() {
        pthread_setattr_default_np(&before_);
        pthread_attr_destroy(&before_);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;

  private:
    pthread_attr_t before_;
};

}  // namespace wedm::test
