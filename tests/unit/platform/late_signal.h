// A signal that comes while the test waits: sent to this process after a
// delay, from a thread that lets no signal in itself, so that it comes in
// where the waiting thread lets it.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace platform_test {

class LateSignal {
 public:
  LateSignal(int signal_number, std::chrono::milliseconds delay)
      : sender_([signal_number, delay] {
          sigset_t all;
          sigfillset(&all);
          pthread_sigmask(SIG_BLOCK, &all, nullptr);
          std::this_thread::sleep_for(delay);
          kill(getpid(), signal_number);
        }) {}
  ~LateSignal() { sender_.join(); }
  LateSignal(const LateSignal&) = delete;
  LateSignal& operator=(const LateSignal&) = delete;

 private:
  std::thread sender_;
};

}  // namespace platform_test
