#pragma once
// A stretch of a log handed to the scanner in chunks: read on the caller's
// thread, or read, marked and sorted ahead by a thread of its own and by the
// caller between its scans. Each chunk is read, marked and sorted by one
// thread, so its bytes stay in that thread's cache while it works on them;
// the caller then scans the chunks in order, which leaves it little more
// than the counting. For a short stretch a thread costs more than it saves.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "accounts/LineMarks.h"
#include "accounts/UsualLines.h"
#include "platform/platform.h"

namespace marlox {

struct LogChunk {
    const unsigned char* data = nullptr;  // readable for kMarkReadAhead bytes past `size`, zero there
    std::size_t size = 0;                 // 0: no more
    const BlockMarks* marks = nullptr;    // of its blocks from `data` on; null when not marked yet
    const SortedChunk* sorted = nullptr;  // its lines; null when not sorted yet
};

class LogChunks {
public:
    virtual ~LogChunks() = default;
    // The next chunk; the one before is no longer valid. Throws what the
    // file's ReadAt threw.
    virtual LogChunk Next() = 0;
    // The file ended before the stretch did: it shrank under the reader.
    virtual bool Shrank() const = 0;
};

struct LogStretch {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::size_t chunkSize = 256 * 1024;
};

// Reads on the caller's thread.
std::unique_ptr<LogChunks> ReadInPlace(platform::SharedReadFile& file, const LogStretch& stretch);
// Reads, marks and sorts ahead (with `timeSeparator`) on a thread of its own
// and on the caller's; null when no thread could be started. Until it is
// destroyed the file is read on both.
std::unique_ptr<LogChunks> ReadAhead(platform::SharedReadFile& file, const LogStretch& stretch, MarkFunction mark,
                                     char timeSeparator);

}  // namespace marlox
