#include "app/font_configuration.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace korvane {

namespace {

// The reading thread, joined at the latest when the program ends.
class ReadingThread {
  public:
    ReadingThread() = default;
    ReadingThread(const ReadingThread&) = delete;
    ReadingThread& operator=(const ReadingThread&) = delete;
    ~ReadingThread() { Join(); }

    void Start() {
        if (!m_thread.joinable()) m_thread = std::thread([] { FcInit(); });
    }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }

  private:
    std::thread m_thread;
};

ReadingThread& TheThread() {
    static ReadingThread thread;
    return thread;
}

}  // namespace

void StartReadingFontConfiguration() {
    TheThread().Start();
}

void FinishReadingFontConfiguration() {
    TheThread().Join();
}

}  // namespace korvane
