#include "entry_job.h"

#include <algorithm>
#include <vector>

#include "scramble.h"

namespace {

// Entries are copied in pieces of this size, so memory does not grow with the entry.
constexpr std::size_t kCopyChunk = 1 << 20;

}  // namespace

void EntryJob::List(const std::string& fileName) const {
    AppendListLine(tree.ListFile(typeName), fileName);
}

std::uint64_t EntryJob::HeldSize() const {
    std::uint64_t end = archive.Size();
    return start >= end ? 0 : std::min<std::uint64_t>(item.size, end - start);
}

void ExtractRaw(const EntryJob& job, bool unscramble) {
    OutputFile out(job.TreeFile(job.item.name));
    // Only what the archive holds is written: a damaged directory can claim gigabytes for an
    // entry of a small file, and zeros in their place would fill the disk.
    const std::uint64_t size = job.HeldSize();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kCopyChunk)));
    for (std::uint64_t done = 0; done < size;) {
        std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kCopyChunk));
        piece = job.archive.ReadAt(job.start + done, buffer.data(), piece);
        if (piece == 0) break;  // the archive shrank while it was read
        if (unscramble) Scramble(std::span(buffer.data(), piece), done);
        out.Write(buffer.data(), piece);
        done += piece;
    }
    out.Close();
    job.List(job.item.name);
}
