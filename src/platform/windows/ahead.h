#pragma once
// An answer worked out on a thread of its own ahead of the call that needs it, so that a slow source
// (a WMI query, with the DLLs it loads and its round trips to the system) overlaps the work before it.
#include <functional>
#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::win {

template <class T>
class Ahead {
public:
    Ahead() = default;
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;
    ~Ahead() {
        if (thread_.joinable()) thread_.join();
    }

    // Starts work unless it runs already. Without a thread to be had, nothing starts and the caller
    // asks when it needs the answer, as it would have anyway.
    void start(std::function<T()> work) {
        if (future_.valid()) return;
        std::packaged_task<T()> task(std::move(work));
        std::future<T> answer = task.get_future();
        try {
            thread_ = std::thread(std::move(task));
        } catch (const std::system_error&) {
            return;
        }
        future_ = std::move(answer);
    }

    // The answer worked out ahead, once: its failure is thrown here, to the caller that needed it.
    // Nothing when none was started (or it was taken already).
    std::optional<T> take() {
        if (!future_.valid()) return std::nullopt;
        std::future<T> answer = std::move(future_);
        answer.wait();
        thread_.join();
        return answer.get();
    }

private:
    std::future<T> future_;
    std::thread thread_;
};

}  // namespace platform::win
