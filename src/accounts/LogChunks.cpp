#include "accounts/LogChunks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace marlox {

namespace {

std::size_t BufferSize(const LogStretch& stretch) {
    const std::uint64_t length = stretch.end - std::min(stretch.end, stretch.begin);
    return static_cast<std::size_t>(std::min<std::uint64_t>(stretch.chunkSize, std::max<std::uint64_t>(length, 1)));
}

// A chunk's buffer, left unset but for the zeros after what was read into it.
struct ChunkBuffer {
    explicit ChunkBuffer(std::size_t size)
        : bytes(std::make_unique_for_overwrite<unsigned char[]>(size + kMarkReadAhead)) {}

    std::size_t ReadAt(platform::SharedReadFile& file, std::uint64_t offset, std::size_t want) {
        const std::size_t got = file.ReadAt(offset, bytes.get(), want);
        std::fill_n(bytes.get() + got, kMarkReadAhead, 0);
        return got;
    }

    std::unique_ptr<unsigned char[]> bytes;
};

class InPlaceChunks final : public LogChunks {
public:
    InPlaceChunks(platform::SharedReadFile& file, const LogStretch& stretch)
        : file_(file), stretch_(stretch), offset_(stretch.begin), buffer_(BufferSize(stretch)) {}

    LogChunk Next() override {
        if (offset_ >= stretch_.end || shrank_) return {};
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(BufferSize(stretch_), stretch_.end - offset_));
        const std::size_t got = buffer_.ReadAt(file_, offset_, want);
        shrank_ = got == 0;
        offset_ += got;
        return {buffer_.bytes.get(), got, nullptr};
    }
    bool Shrank() const override { return shrank_; }

private:
    platform::SharedReadFile& file_;
    const LogStretch stretch_;
    std::uint64_t offset_;
    ChunkBuffer buffer_;
    bool shrank_ = false;
};

// Waits a little for the other thread by spinning before going to sleep:
// it hands a chunk over within a chunk's time, and waking a sleeper costs
// the thread that wakes it a system call on every chunk.
constexpr std::chrono::microseconds kSpin(20);

inline void RelaxWhileSpinning() {
#if defined(__x86_64__) || defined(_M_X64)
    _mm_pause();
#endif
}

// A ring of chunks filled in order by the reading thread and scanned in order
// by the caller: the one handed out, the ones read ahead of it, and one being
// read.
class ReadAheadChunks final : public LogChunks {
public:
    ReadAheadChunks(platform::SharedReadFile& file, const LogStretch& stretch, MarkFunction mark)
        : file_(file), stretch_(stretch), mark_(mark) {
        const std::size_t size = BufferSize(stretch);
        for (Slot& slot : slots_) {
            slot.buffer = std::make_unique<ChunkBuffer>(size);
            slot.marks = std::make_unique_for_overwrite<BlockMarks[]>((size + kBlockBytes - 1) / kBlockBytes);
        }
    }

    ~ReadAheadChunks() override {
        stopping_ = true;
        Wake();
        if (thread_.joinable()) thread_.join();
    }

    bool Start() {
        try {
            thread_ = std::thread([this] { Produce(); });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    LogChunk Next() override {
        if (handedOut_) {
            handedOut_ = false;
            ++released_;
            Wake();
        }
        const std::size_t next = released_;
        Await([this, next] { return produced_ > next || finished_; });
        if (produced_ == next) {
            if (failure_) std::rethrow_exception(failure_);
            return {};
        }
        handedOut_ = true;
        Slot& slot = slots_[next % kSlots];
        return {slot.buffer->bytes.get(), slot.size, slot.marks.get()};
    }

    bool Shrank() const override { return finished_ && shrank_; }

private:
    static constexpr std::size_t kSlots = 3;

    struct Slot {
        std::unique_ptr<ChunkBuffer> buffer;
        std::unique_ptr<BlockMarks[]> marks;
        std::size_t size = 0;
    };

    // The reading thread. Only it changes `produced_`, the slot it fills,
    // `shrank_` and `failure_`, all before `finished_`.
    void Produce() {
        try {
            for (std::uint64_t offset = stretch_.begin; offset < stretch_.end;) {
                const std::size_t filling = produced_;
                Await([this, filling] { return filling - released_ < kSlots || stopping_; });
                if (stopping_) break;
                Slot& slot = slots_[filling % kSlots];
                const auto want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(BufferSize(stretch_), stretch_.end - offset));
                slot.size = slot.buffer->ReadAt(file_, offset, want);
                if (slot.size == 0) {
                    shrank_ = true;
                    break;
                }
                mark_(slot.buffer->bytes.get(), slot.size, slot.marks.get());
                offset += slot.size;
                ++produced_;
                Wake();
            }
        } catch (...) {
            failure_ = std::current_exception();
        }
        finished_ = true;
        Wake();
    }

    // Returns once `ready` holds. A sleeper counts itself in before it looks
    // a last time, and a waker changes the state before it looks for
    // sleepers (all in one order, seq_cst), so no change goes unseen.
    template <class Ready>
    void Await(const Ready& ready) {
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (int i = 0;; ++i) {
            if (ready()) return;
            RelaxWhileSpinning();
            if (i % 64 == 63 && std::chrono::steady_clock::now() >= until) break;
        }
        std::unique_lock lock(mutex_);
        ++sleepers_;
        changed_.wait(lock, ready);
        --sleepers_;
    }

    void Wake() {
        if (sleepers_ == 0) return;
        const std::lock_guard lock(mutex_);
        changed_.notify_all();
    }

    platform::SharedReadFile& file_;
    const LogStretch stretch_;
    const MarkFunction mark_;
    std::array<Slot, kSlots> slots_;

    std::atomic<std::size_t> produced_ = 0;  // chunks read and marked
    std::atomic<std::size_t> released_ = 0;  // chunks the caller is done with
    bool handedOut_ = false;                 // the caller's own: it holds slot released_ % kSlots
    std::atomic<bool> finished_ = false;
    std::atomic<bool> stopping_ = false;
    bool shrank_ = false;            // read once `finished_` is seen
    std::exception_ptr failure_;     // likewise
    std::atomic<int> sleepers_ = 0;  // threads asleep, or about to be, on `changed_`
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;  // last: started once the rest is set up
};

}  // namespace

std::unique_ptr<LogChunks> ReadInPlace(platform::SharedReadFile& file, const LogStretch& stretch) {
    return std::make_unique<InPlaceChunks>(file, stretch);
}

std::unique_ptr<LogChunks> ReadAhead(platform::SharedReadFile& file, const LogStretch& stretch, MarkFunction mark) {
    auto chunks = std::make_unique<ReadAheadChunks>(file, stretch, mark);
    if (!chunks->Start()) return nullptr;
    return chunks;
}

}  // namespace marlox
