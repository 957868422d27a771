#include <pidseries/storing_thread.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <new>
#include <utility>

namespace pidseries {
namespace {

// Up to 8 parcels of 65536 values (512 KiB) each: a few milliseconds of a
// run's points can wait between the two threads, enough to ride out the
// storing thread's slower moments (packing a chunk, emptying a store).
constexpr std::size_t kParcelValues = 65536;
// Slices whose X is not the index wait as whole points, in less room: no run
// hands them.
constexpr std::size_t kParcelPoints = 4096;
// A slice takes an entry, so slices of a point each (a run replaying a
// fault step by step) fill a parcel by their entries.
constexpr std::size_t kParcelEntries = 4096;
constexpr std::size_t kMostParcels = 8;
// The thread sleeps until this many parcels wait, then stores all there are:
// it is woken once for several parcels, not for each.
constexpr std::size_t kWakeAt = 4;
constexpr std::size_t kResumeAt = kMostParcels / 2;
constexpr std::chrono::milliseconds kWaitingInterval{50};

std::size_t RoomFor(bool indexed) { return indexed ? kParcelValues : kParcelPoints; }

// The bit patterns of the points' Y to out.
void CopyYBits(std::span<const pidcore::Point> points, std::uint64_t* out) {
    for (std::size_t k = 0; k < points.size(); ++k) out[k] = std::bit_cast<std::uint64_t>(points[k].Y);
}

// Room for count points in store, as a sink's Reserve tells it.
bool Reserved(PointStore& store, std::size_t count) {
    try {
        store.Reserve(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;  // the points then say "Out of memory" as they arrive
    }
}

}  // namespace

class StoringThread::Sink final : public pidcore::SeriesSink {
public:
    Sink(StoringThread& owner, PointStore& store) : next(store.Count()), owner_(&owner), store_(&store) {}

    void Clear() override { owner_->Hand(Entry::Kind::Clear, *this, {}); }
    void Add(std::span<const pidcore::Point> points) override { owner_->Hand(Entry::Kind::Add, *this, points); }
    bool Reserve(std::size_t) override {
        owner_->ThrowIfFailed();
        return true;
    }

    PointStore& Store() const { return *store_; }
    Sink* second = nullptr;  // on the first of a pair, the other one
    std::size_t next;        // the store's count once all handed is stored

private:
    StoringThread* owner_;
    PointStore* store_;
};

std::size_t StoringThread::MostParcelBytes() {
    return kMostParcels * (kParcelValues * sizeof(std::uint64_t) + kParcelPoints * sizeof(pidcore::Point) +
                           kParcelEntries * sizeof(Entry));
}

StoringThread::Parcel::Parcel() : yBits(std::make_unique_for_overwrite<std::uint64_t[]>(kParcelValues)) {
    points.reserve(kParcelPoints);
    entries.reserve(kParcelEntries);
}

void StoringThread::Parcel::Put(std::span<const pidcore::Point> slice, bool indexed) {
    if (!indexed) {
        points.insert(points.end(), slice.begin(), slice.end());
        return;
    }
    CopyYBits(slice, yBits.get() + yCount);
    yCount += slice.size();
}

StoringThread::StoringThread() {
    // Neither list ever holds more than every parcel: adding to them never
    // allocates.
    ready_.reserve(kMostParcels);
    free_.reserve(kMostParcels);
    thread_ = std::thread([this] { Run(); });
}

StoringThread::~StoringThread() {
    pending_ = nullptr;
    if (current_ && !current_->entries.empty()) HandOver();
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

pidcore::SeriesSink& StoringThread::SinkOf(PointStore& store) {
    sinks_.push_back(std::make_unique<Sink>(*this, store));
    return *sinks_.back();
}

void StoringThread::InStep(pidcore::SeriesSink& first, pidcore::SeriesSink& second) {
    static_cast<Sink&>(first).second = &static_cast<Sink&>(second);
}

void StoringThread::ThrowIfFailed() const {
    if (failed_.load(std::memory_order_acquire)) std::rethrow_exception(error_);
}

void StoringThread::Hand(Entry::Kind kind, Sink& sink, std::span<const pidcore::Point> points) {
    ThrowIfFailed();
    const bool indexed = PointStore::IsIndexed(points, sink.next);
    if (pending_ != nullptr && &sink == pendingSecond_ && kind == pending_->kind) {
        if (kind == Entry::Kind::Clear) {
            // Both emptied at once: the stores are never seen with one empty
            // and the other still full.
            pending_->second = &sink.Store();
            pending_ = nullptr;
            sink.next = 0;
            return;
        }
        if (points.size() == pending_->count && indexed == pending_->indexed) {
            // The second half goes right after the first, for which room was made.
            current_->Put(points, indexed);
            pending_->kind = Entry::Kind::InStep;
            pending_->second = &sink.Store();
            pending_ = nullptr;
            sink.next += points.size();
            return;
        }
    }
    // A first half that something else follows stays a slice of its own.
    pending_ = nullptr;
    if (kind == Entry::Kind::Clear) {
        Parcel& parcel = ParcelWithRoom(0, indexed);
        parcel.entries.push_back({kind, indexed, &sink.Store(), nullptr, 0, 0});
        sink.next = 0;
        if (sink.second != nullptr) {
            pending_ = &parcel.entries.back();
            pendingSecond_ = sink.second;
        }
        return;
    }
    // A first half waits in its parcel with room for the second beside it.
    if (sink.second != nullptr && 2 * points.size() <= RoomFor(indexed) && !points.empty()) {
        Parcel& parcel = ParcelWithRoom(2 * points.size(), indexed);
        parcel.entries.push_back({kind, indexed, &sink.Store(), nullptr, parcel.End(indexed), points.size()});
        parcel.Put(points, indexed);
        sink.next += points.size();
        pending_ = &parcel.entries.back();
        pendingSecond_ = sink.second;
        return;
    }
    while (!points.empty()) {
        const std::size_t n = std::min(points.size(), RoomFor(indexed));
        Parcel& parcel = ParcelWithRoom(n, indexed);
        parcel.entries.push_back({kind, indexed, &sink.Store(), nullptr, parcel.End(indexed), n});
        parcel.Put(points.first(n), indexed);
        sink.next += n;
        points = points.subspan(n);
    }
}

StoringThread::Parcel& StoringThread::ParcelWithRoom(std::size_t count, bool indexed) {
    if (current_ && current_->End(indexed) + count <= RoomFor(indexed) && current_->entries.size() < kParcelEntries)
        return *current_;
    if (current_) HandOver();
    std::unique_lock lock(mutex_);
    if (free_.empty() && parcels_ < kMostParcels) {
        current_ = std::make_unique<Parcel>();
        ++parcels_;
        return *current_;
    }
    handerWaiting_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !free_.empty(); });
    handerWaiting_ = false;
    current_ = std::move(free_.back());
    free_.pop_back();
    return *current_;
}

void StoringThread::HandOver() {
    std::unique_lock lock(mutex_);
    ready_.push_back(std::move(current_));
    if (ready_.size() >= kWakeAt) changed_.notify_all();
}

void StoringThread::Finish(const std::function<void()>& waiting) {
    pending_ = nullptr;
    if (current_ && !current_->entries.empty()) HandOver();
    std::unique_lock lock(mutex_);
    handerWaiting_ = true;
    changed_.notify_all();
    while (!ready_.empty() || storing_) {
        if (changed_.wait_for(lock, kWaitingInterval) == std::cv_status::no_timeout) continue;
        lock.unlock();
        try {
            waiting();
        } catch (...) {
            lock.lock();
            handerWaiting_ = false;
            throw;
        }
        lock.lock();
    }
    handerWaiting_ = false;
    lock.unlock();
    ThrowIfFailed();
}

StoringThread::Pause::Pause(StoringThread& storing) : storing_(&storing) {
    std::unique_lock lock(storing.mutex_);
    if (storing.pauses_++ == 0) storing.pauseAsked_ = true;
    storing.changed_.wait(lock, [&storing] { return !storing.storing_; });
}

StoringThread::Pause::~Pause() {
    {
        const std::lock_guard lock(storing_->mutex_);
        // The thread goes on only when the outermost pause ends.
        if (--storing_->pauses_ > 0) return;
        storing_->pauseAsked_ = false;
    }
    storing_->changed_.notify_all();
}

void StoringThread::Run() {
    std::unique_lock lock(mutex_);
    bool draining = false;  // once woken, every parcel waiting is stored before sleeping again
    for (;;) {
        changed_.wait(lock, [&] {
            return (stop_ && ready_.empty()) || (!pauseAsked_ && !ready_.empty() &&
                                                 (draining || stop_ || handerWaiting_ || ready_.size() >= kWakeAt));
        });
        if (ready_.empty()) return;
        std::unique_ptr<Parcel> parcel = std::move(ready_.front());
        ready_.erase(ready_.begin());
        storing_ = true;
        lock.unlock();
        Store(*parcel);
        parcel->yCount = 0;
        parcel->points.clear();
        parcel->entries.clear();
        lock.lock();
        storing_ = false;
        free_.push_back(std::move(parcel));
        draining = !ready_.empty();
        // A hander waiting for a parcel goes on once half of them are free
        // (or all is stored, which Finish waits for): woken once for several
        // parcels, not for each.
        if (pauseAsked_ || (handerWaiting_ && (free_.size() >= kResumeAt || ready_.empty()))) changed_.notify_all();
    }
}

void StoringThread::WaitWhilePaused() {
    std::unique_lock lock(mutex_);
    storing_ = false;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !pauseAsked_; });
    storing_ = true;
}

// No exception leaves the thread: the first failure is kept for the handing
// thread, and nothing handed after it is stored.
void StoringThread::Store(Parcel& parcel) {
    for (const Entry& entry : parcel.entries) {
        if (pauseAsked_.load(std::memory_order_relaxed)) WaitWhilePaused();
        if (failed_.load(std::memory_order_relaxed)) return;
        try {
            StoreEntry(parcel, entry);
        } catch (...) {
            error_ = std::current_exception();
            failed_.store(true, std::memory_order_release);
        }
    }
}

void StoringThread::StoreEntry(const Parcel& parcel, const Entry& entry) {
    const auto add = [&parcel, &entry](PointStore& store, std::size_t from, std::size_t count) {
        if (entry.indexed)
            store.AppendIndexed(std::span<const std::uint64_t>(parcel.yBits.get() + from, count));
        else
            store.Append(std::span(parcel.points.data() + from, count));
    };
    switch (entry.kind) {
        case Entry::Kind::Clear:
            entry.first->Clear();
            if (entry.second != nullptr) entry.second->Clear();
            break;
        case Entry::Kind::Add:
            add(*entry.first, entry.from, entry.count);
            break;
        case Entry::Kind::InStep:
            pidcore::HandStepsInStep(
                entry.count,
                [&entry](std::size_t n) { return Reserved(*entry.first, n) && Reserved(*entry.second, n); },
                [&](std::size_t first, std::size_t n) {
                    add(*entry.first, entry.from + first, n);
                    add(*entry.second, entry.from + entry.count + first, n);
                });
            break;
    }
}

}  // namespace pidseries
