#pragma once
// Work shared among threads, for work whose results do not depend on how it is shared (each x, each
// piece on its own).

#include <cstddef>
#include <future>
#include <system_error>
#include <vector>

namespace korvane {

// Runs work(share(t), share(t + 1)) for t = 0 .. threads - 1: t = 0 on the calling thread, each other
// share on a thread of its own, or on the calling thread when no thread is to be had. Returns once
// every share is done, passing on what one threw.
template <class Share, class Work>
void RunShares(std::size_t threads, const Share& share, const Work& work) {
    std::vector<std::future<void>> parts;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            parts.push_back(std::async(std::launch::async, work, share(t), share(t + 1)));
        } catch (const std::system_error&) {
            work(share(t), share(t + 1));
        }
    }
    work(share(0), share(1));
    for (std::future<void>& part : parts) {
        part.get();
    }
}

}  // namespace korvane
