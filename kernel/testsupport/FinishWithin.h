#pragma once
// A deadline for work that must not hang: the work runs on a thread of its own, and the test
// waits for it until the deadline. A hang cannot be stopped, so it ends the test program with a
// failure.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace phtest {

inline void FinishWithin(std::chrono::seconds deadline, const std::function<void()>& work,
                         const char* what) {
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state, work] {
        work();
        const std::lock_guard<std::mutex> lock(state->m);
        state->done = true;
        state->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(state->m);
    if (!state->cv.wait_for(lock, deadline, [&] { return state->done; })) {
        std::fprintf(stderr, "%s: not finished within %lld s\n", what,
                     static_cast<long long>(deadline.count()));
        std::_Exit(1);
    }
}

} // namespace phtest
