#pragma once
// A thread of start-up work that the program waits for before it ends: leaving while the thread is
// inside the dynamic loader or a library's set-up would take them down under it.

#include <thread>
#include <utility>

namespace korvane::platform {

class JoinedThread {
  public:
    JoinedThread() = default;
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;
    ~JoinedThread() { Join(); }

    // Runs `work` on the thread unless it is running already.
    template <typename Work>
    void Start(Work&& work) {
        if (!m_thread.joinable()) m_thread = std::thread(std::forward<Work>(work));
    }
    // Waits for the work (at once when there is none).
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }

  private:
    std::thread m_thread;
};

}  // namespace korvane::platform
