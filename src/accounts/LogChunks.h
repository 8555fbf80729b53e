#pragma once
// A stretch of a log handed to the scanner in chunks: read on the caller's
// thread, or read and marked ahead on a thread of its own while the caller
// scans the chunk before. Reading ahead takes the kernel's copy and the first
// pass off the scanning thread; for a short stretch a thread costs more than
// it saves.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "accounts/LineMarks.h"
#include "platform/platform.h"

namespace marlox {

struct LogChunk {
    const unsigned char* data = nullptr;  // readable for kMarkReadAhead bytes past `size`, zero there
    std::size_t size = 0;                 // 0: no more
    BlockMarks* marks = nullptr;  // of its blocks from `data` on, the caller's to change; null when not marked yet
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
// Reads and marks ahead on a thread of its own; null when no thread could be
// started. Until it is destroyed the file is read on that thread only.
std::unique_ptr<LogChunks> ReadAhead(platform::SharedReadFile& file, const LogStretch& stretch, MarkFunction mark);

}  // namespace marlox
