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

void ExtractRaw(const EntryJob& job, bool unscramble) {
    OutputFile out(job.TreeFile(job.item.name));
    std::vector<std::uint8_t> buffer(std::min<std::size_t>(job.item.size, kCopyChunk));
    for (std::uint64_t done = 0; done < job.item.size;) {
        std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(job.item.size - done, kCopyChunk));
        job.archive.ReadPadded(job.start + done, buffer.data(), piece);
        if (unscramble) Scramble(std::span(buffer.data(), piece), done);
        out.Write(buffer.data(), piece);
        done += piece;
    }
    out.Close();
    job.List(job.item.name);
}
