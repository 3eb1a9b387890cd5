#include "platform/imaging/DecodeAhead.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/foundation/Workers.hpp"

namespace platform::imaging {

namespace {

/// Decoders at once, however many cores: a widget draws a few pictures, and each decoder
/// holds its picture's bytes.
constexpr unsigned maxDecoders = 4;

struct Job {
    const PixelRequest* request = nullptr;
    std::size_t bytes = 0;
    std::shared_ptr<const PixelBuffer>* made = nullptr;
};

/// What every decode ahead in the process holds at once: pictures painted side by side share it.
struct InFlight {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t bytes = 0;
    /// The decodes under way, each claimed under the mutex as it starts: drawings painted at
    /// once that ask for the same picture find it taken and leave it to that decode, instead
    /// of waiting for it inside the budget while other pictures wait outside.
    std::vector<const PixelRequest*> claimed;

    bool isClaimed(const PixelRequest& r) const {
        return std::any_of(claimed.begin(), claimed.end(), [&](const PixelRequest* c) {
            return c->image.sharesPicture(r.image) && c->width == r.width && c->height == r.height;
        });
    }
};

InFlight& inFlight() {
    static InFlight shared;
    return shared;
}

/// Hands out jobs, largest first, while what runs in the whole process stays within the budget.
class Queue {
public:
    Queue(std::vector<Job> jobs, std::size_t budget) : jobs_(std::move(jobs)), budget_(budget) {}

    /// Decodes until no job is left.
    void work() {
        InFlight& shared = inFlight();
        std::unique_lock lock(shared.mutex);
        while (next_ < jobs_.size()) {
            const Job job = jobs_[next_];
            // Being decoded for another drawing painted at once (or done since): that drawing's
            // decode serves this one too, and is not counted against the budget twice.
            if (shared.isClaimed(*job.request) ||
                job.request->image.hasOrIsDecoding(job.request->width, job.request->height)) {
                ++next_;
                continue;
            }
            if (shared.bytes > 0 && shared.bytes + job.bytes > budget_) {
                shared.changed.wait(lock);
                continue;
            }
            ++next_;
            shared.bytes += job.bytes;
            shared.claimed.push_back(job.request);
            lock.unlock();
            try {
                *job.made = job.request->image.pixels(job.request->width, job.request->height);
            } catch (...) {
                // Out of memory: the drawing asks again and copes as it would have.
            }
            lock.lock();
            shared.bytes -= job.bytes;
            std::erase(shared.claimed, job.request);
            shared.changed.notify_all();
        }
    }

private:
    std::vector<Job> jobs_;  // next_ is guarded by the shared mutex
    std::size_t budget_;
    std::size_t next_ = 0;
};

bool servable(const PixelRequest& r) {
    return !r.image.empty() && r.width > 0 && r.height > 0 && r.width <= maxPixelRequestSide &&
           r.height <= maxPixelRequestSide;
}

}  // namespace

namespace {

std::vector<std::shared_ptr<const PixelBuffer>> decode(const std::vector<PixelRequest>& requests, std::size_t budget,
                                                       bool evenOne) {
    std::vector<std::shared_ptr<const PixelBuffer>> made(requests.size());
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const PixelRequest& r = requests[i];
        if (!servable(r)) continue;
        const bool repeat = std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) {
            return j.request->image.sharesPicture(r.image);
        });
        if (repeat) continue;
        if (r.image.hasPixels(r.width, r.height)) {
            made[i] = r.image.pixels(r.width, r.height);  // held already: hold it on
            continue;
        }
        jobs.push_back({&r, r.image.decodeBytes(r.width, r.height), &made[i]});
    }
    if (jobs.empty() || (jobs.size() < 2 && !evenOne)) return made;
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.bytes > b.bytes; });

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min<std::size_t>({jobs.size(), cores, maxDecoders}) - 1;
    Queue queue(std::move(jobs), budget);
    std::vector<foundation::Joined<void>> helping;
    helping.reserve(helpers);
    try {
        for (std::size_t i = 0; i < helpers; ++i) helping.push_back(foundation::onWorker([&queue] { queue.work(); }));
    } catch (const std::system_error&) {
        // No more threads to be had: fewer decoders.
    }
    queue.work();
    for (auto& helper : helping) helper.wait();
    return made;
}

}  // namespace

std::vector<std::shared_ptr<const PixelBuffer>> decodeAhead(const std::vector<PixelRequest>& requests,
                                                            std::size_t budget) {
    return decode(requests, budget, false);
}

foundation::Joined<void> decodeAheadLater(std::vector<PixelRequest> requests, std::size_t budget) {
    // The pixels stay with their pictures (each keeps the size last made) for the drawing.
    // The pictures are let go once decoded: a result kept waited for does not keep them.
    auto work = [requests = std::move(requests), budget]() mutable {
        (void)decode(requests, budget, true);
        requests.clear();
    };
    try {
        return foundation::onWorker(work);
    } catch (const std::system_error&) {
        work();
        return {};
    }
}

foundation::Joined<std::vector<std::shared_ptr<const PixelBuffer>>> decodeAheadHeld(std::vector<PixelRequest> requests,
                                                                                     std::size_t budget) {
    auto work = [requests = std::move(requests), budget] { return decode(requests, budget, true); };
    try {
        return foundation::onWorker(std::move(work));
    } catch (const std::system_error&) {
        return {};
    }
}

}  // namespace platform::imaging
