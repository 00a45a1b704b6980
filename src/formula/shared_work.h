#pragma once
// Work shared among threads, for work whose results do not depend on how it is shared (each x, each
// piece on its own).

#include <algorithm>
#include <cstddef>
#include <future>
#include <system_error>
#include <thread>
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

// work(first, last) over the items 0 .. count-1: at once on the calling thread below 2 * perShare
// items, else in even shares of at least perShare items on as many threads as that gives, at most
// `most` and the processors (RunShares).
template <class Work>
void RunInShares(std::size_t count, std::size_t perShare, std::size_t most, const Work& work) {
    const std::size_t shares =
        std::min({count / perShare, most, std::size_t{std::thread::hardware_concurrency()}});
    if (shares < 2) {
        work(std::size_t{0}, count);
        return;
    }
    RunShares(
        shares, [&](std::size_t t) { return count * t / shares; }, work);
}

}  // namespace korvane
