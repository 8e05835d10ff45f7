// GoogleTest's hook for local configuration, used for the MinGW builds only.
// The win32 thread model's C++ library has no std::mutex, which GoogleTest's
// Notification is built on; this one, on a flag, serves the same purpose
// (GoogleTest uses it only to start the threads of its own thread tests).
#ifndef VORLASH_WINGTEST_CUSTOM_PORT_H_
#define VORLASH_WINGTEST_CUSTOM_PORT_H_

#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() : notified_(0) {}
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { InterlockedExchange(&notified_, 1); }
  void WaitForNotification() {
    while (InterlockedCompareExchange(&notified_, 1, 1) == 0) Sleep(1);
  }

 private:
  volatile LONG notified_;
};

}  // namespace internal
}  // namespace testing

#endif  // VORLASH_WINGTEST_CUSTOM_PORT_H_
