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

    // Reads until `want` bytes are in or the file ends: a read may bring
    // fewer than asked for before the end.
    std::size_t ReadWhole(platform::SharedReadFile& file, std::uint64_t offset, std::size_t want) {
        std::size_t got = 0;
        while (got < want) {
            const std::size_t more = file.ReadAt(offset + got, bytes.get() + got, want - got);
            if (more == 0) break;
            got += more;
        }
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

// A ring of chunks, each read, marked and sorted by whichever thread claims
// it first, the reading thread or the caller waiting for one, and scanned in
// order by the caller: the one handed out and the ones claimed ahead of it.
class ReadAheadChunks final : public LogChunks {
public:
    ReadAheadChunks(platform::SharedReadFile& file, const LogStretch& stretch, MarkFunction mark, char timeSeparator)
        : file_(file),
          stretch_(stretch),
          mark_(mark),
          timeSeparator_(timeSeparator),
          chunkSize_(BufferSize(stretch)),
          chunkCount_(stretch.end > stretch.begin ? (stretch.end - stretch.begin + chunkSize_ - 1) / chunkSize_ : 0) {
        for (Slot& slot : slots_) {
            slot.buffer = std::make_unique<ChunkBuffer>(chunkSize_);
            slot.marks = std::make_unique_for_overwrite<BlockMarks[]>((chunkSize_ + kBlockBytes - 1) / kBlockBytes);
        }
    }

    ~ReadAheadChunks() override {
        stopping_ = true;
        Wake();
        if (thread_.joinable()) thread_.join();
    }

    bool Start() {
        try {
            // The reading thread works for the caller, so it runs at the
            // caller's priority: a reader the window started below normal
            // must not read ahead at normal priority.
            thread_ = std::thread([this, priority = platform::ThisThreadPriority()] {
                platform::SetThisThreadPriority(priority);
                ProduceAhead();
            });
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
        const std::uint64_t next = released_;
        if (ended_ || next >= chunkCount_) return {};
        Slot& slot = slots_[next % kSlots];
        // Read a chunk ahead rather than wait for this one.
        while (slot.produced != next + 1) {
            if (const auto claimed = Claim(); claimed != kNone) {
                Produce(claimed);
            } else {
                Await([&] { return slot.produced == next + 1 || CanClaim(); });
            }
        }
        if (slot.failure) std::rethrow_exception(slot.failure);
        // A chunk that came short, or not at all, ends the stretch: the file
        // ended before it, so it shrank under the reader, and what stands
        // after it is not what followed.
        if (slot.size < Want(next)) {
            ended_ = true;
            shrank_ = true;
            stopping_ = true;
            Wake();
            if (slot.size == 0) return {};
        }
        handedOut_ = true;
        return {slot.buffer->bytes.get(), slot.size, slot.marks.get(), &slot.sorted};
    }

    bool Shrank() const override { return shrank_; }

private:
    static constexpr std::size_t kSlots = 4;
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};

    struct Slot {
        std::unique_ptr<ChunkBuffer> buffer;
        std::unique_ptr<BlockMarks[]> marks;
        SortedChunk sorted;
        std::size_t size = 0;
        std::exception_ptr failure;
        std::atomic<std::uint64_t> produced = 0;  // the chunk it holds plus one, once it is ready
    };

    std::size_t Want(std::uint64_t chunk) const {
        const std::uint64_t offset = stretch_.begin + chunk * chunkSize_;
        return static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize_, stretch_.end - offset));
    }

    bool CanClaim() const {
        const std::uint64_t next = claimed_;
        return stopping_ || (next < chunkCount_ && next - released_ < kSlots);
    }

    // The next chunk nobody works on yet, when its slot is free; kNone otherwise.
    std::uint64_t Claim() {
        std::uint64_t next = claimed_;
        while (!stopping_ && next < chunkCount_ && next - released_ < kSlots) {
            if (claimed_.compare_exchange_weak(next, next + 1)) return next;
        }
        return kNone;
    }

    // Reads, marks and sorts a claimed chunk into its slot. Only the thread
    // that claimed it touches the slot until `produced` says it is ready.
    void Produce(std::uint64_t chunk) {
        Slot& slot = slots_[chunk % kSlots];
        slot.failure = nullptr;
        try {
            const std::uint64_t offset = stretch_.begin + chunk * chunkSize_;
            slot.size = slot.buffer->ReadWhole(file_, offset, Want(chunk));
            if (slot.size != 0) {
                mark_(slot.buffer->bytes.get(), slot.size, slot.marks.get());
                SortChunk(slot.buffer->bytes.get(), slot.size, slot.marks.get(), timeSeparator_, slot.sorted);
            }
        } catch (...) {
            slot.size = 0;
            slot.failure = std::current_exception();
        }
        slot.produced = chunk + 1;
        Wake();
    }

    // The reading thread: claims chunks until none are left or the caller
    // is done.
    void ProduceAhead() {
        for (;;) {
            Await([this] { return CanClaim() || claimed_ >= chunkCount_; });
            if (stopping_ || claimed_ >= chunkCount_) return;
            if (const auto claimed = Claim(); claimed != kNone) Produce(claimed);
        }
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
    const char timeSeparator_;
    const std::size_t chunkSize_;
    const std::uint64_t chunkCount_;
    std::array<Slot, kSlots> slots_;

    std::atomic<std::uint64_t> claimed_ = 0;   // chunks claimed by either thread
    std::atomic<std::uint64_t> released_ = 0;  // chunks the caller is done with
    bool handedOut_ = false;                   // the caller's own: it holds slot released_ % kSlots
    bool ended_ = false;                       // likewise: a short chunk ended the stretch
    bool shrank_ = false;                      // likewise
    std::atomic<bool> stopping_ = false;
    std::atomic<int> sleepers_ = 0;  // threads asleep, or about to be, on `changed_`
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;  // last: started once the rest is set up
};

}  // namespace

std::unique_ptr<LogChunks> ReadInPlace(platform::SharedReadFile& file, const LogStretch& stretch) {
    return std::make_unique<InPlaceChunks>(file, stretch);
}

std::unique_ptr<LogChunks> ReadAhead(platform::SharedReadFile& file, const LogStretch& stretch, MarkFunction mark,
                                     char timeSeparator) {
    auto chunks = std::make_unique<ReadAheadChunks>(file, stretch, mark, timeSeparator);
    if (!chunks->Start()) return nullptr;
    return chunks;
}

}  // namespace marlox
