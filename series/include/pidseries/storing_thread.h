// A second thread that stores the points of a run while the run goes on. The
// run hands its slices to sinks of this object, which only copy them into
// parcels (only Y while X is the point's index in its store, as in every
// run); the thread appends them to the point stores (coding, summarising,
// emptying and unmapping) in the order they were handed across all sinks, so
// that every store ends exactly as if the run had handed its points to it
// directly. The run's own thread then spends its time on the run.
//
// Between the first point handed and Finish, the stores belong to the thread:
// read them only under a Pause. Memory: a few parcels of fixed size, at most
// MostParcelBytes, which whoever makes the thread keeps out of the points'
// budget; the stores take theirs from their budget, on the thread, as they
// would directly.
//
// Thread-safety: made, handed to, finished, paused and destroyed by one
// thread (the handing thread); its own thread touches only the stores.
#pragma once

#include <pidcore/pidcore.h>
#include <pidseries/point_store.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace pidseries {

class StoringThread {
public:
    // Starts the thread; throws std::system_error when the system gives none.
    StoringThread();
    // The memory its parcels take at their most.
    static std::size_t MostParcelBytes();
    // Stores what was handed, dropping any failure, and ends the thread.
    ~StoringThread();
    StoringThread(const StoringThread&) = delete;
    StoringThread& operator=(const StoringThread&) = delete;

    // A sink whose points go to store. It lives as long as this object; only
    // the thread that made it hands points to it (any sink of this object).
    // It takes every slice and reports room for any (Reserve is true): room
    // is made, or found wanting, when the thread stores the points. Once
    // storing has failed, every call throws that failure.
    pidcore::SeriesSink& SinkOf(PointStore& store);
    // first and second take the points of the same steps, a slice to first
    // and then as many to second: they are stored as pidcore::HandInStep
    // stores them, so that the two stay in step when memory runs out. Their
    // emptying, one right after the other, is done at once.
    void InStep(pidcore::SeriesSink& first, pidcore::SeriesSink& second);

    // Returns once every point handed is stored, calling waiting about every
    // 50 ms meanwhile (without a Pause held). Throws what storing threw
    // (pidtext::EOutOfMemory): the stores then keep the points stored before
    // it and none handed after it.
    void Finish(const std::function<void()>& waiting);

    // While a pause lives the thread waits between two slices, and the
    // stores may be read (not changed) by the thread that made the pause.
    // Pauses nest: the thread goes on when the last of them ends.
    class Pause {
    public:
        explicit Pause(StoringThread& storing);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        StoringThread* storing_;
    };

private:
    class Sink;
    // One slice, or two in step, or the emptying of a store (or of two in
    // step, at once).
    struct Entry {
        enum class Kind : std::uint8_t { Clear, Add, InStep };
        Kind kind;
        bool indexed;  // the slice's Y bit patterns are in yBits, else its points in points
        PointStore* first;
        PointStore* second;
        std::size_t from;  // of the slice in the parcel (second's follow first's)
        std::size_t count;
    };
    // Slices copied one after another; handed to the thread when full.
    struct Parcel {
        Parcel();
        // Room for kParcelValues, of which the first yCount are used; left
        // as the system gives it, so that only what a run fills is touched.
        std::unique_ptr<std::uint64_t[]> yBits;
        std::size_t yCount = 0;
        std::vector<pidcore::Point> points;
        std::vector<Entry> entries;

        // Where the next slice of this form goes.
        std::size_t End(bool indexed) const { return indexed ? yCount : points.size(); }
        void Put(std::span<const pidcore::Point> slice, bool indexed);
    };

    // Called by the sinks, on the handing thread.
    void Hand(Entry::Kind kind, Sink& sink, std::span<const pidcore::Point> points);
    void ThrowIfFailed() const;
    // A parcel with room for count more slice values of the form indexed
    // and an entry, the current one or a fresh one after the current one went
    // to the thread.
    Parcel& ParcelWithRoom(std::size_t count, bool indexed);
    void HandOver();

    // On the storing thread.
    void Run();
    void Store(Parcel& parcel);
    void StoreEntry(const Parcel& parcel, const Entry& entry);
    void WaitWhilePaused();

    std::vector<std::unique_ptr<Sink>> sinks_;
    std::unique_ptr<Parcel> current_;  // being filled by the handing thread
    // The first half of a pair, in current_, waiting for its second half.
    Entry* pending_ = nullptr;
    Sink* pendingSecond_ = nullptr;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Under mutex_:
    std::vector<std::unique_ptr<Parcel>> ready_;  // handed over, in order
    std::vector<std::unique_ptr<Parcel>> free_;
    std::size_t parcels_ = 0;     // made so far
    bool handerWaiting_ = false;  // for a free parcel or for Finish
    bool storing_ = false;        // the thread is at a parcel, outside the lock
    bool stop_ = false;
    std::size_t pauses_ = 0;                // Pause objects alive
    std::atomic<bool> pauseAsked_ = false;  // also read between entries without the lock
    std::atomic<bool> failed_ = false;      // read by the sinks without the lock
    std::exception_ptr error_;              // set once, before failed_

    std::thread thread_;  // last: starts once everything above is made
};

}  // namespace pidseries
