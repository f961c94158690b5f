#include "entry_job.h"

#include <algorithm>

#include "scramble.h"

void EntryJob::List(const std::string& fileName) const {
    lists.Append(tree.ListFile(typeName), fileName);
}

std::uint64_t EntryJob::HeldSize() const {
    std::uint64_t end = archive.Size();
    return start >= end ? 0 : std::min<std::uint64_t>(item.size, end - start);
}

void ExtractRaw(const EntryJob& job, bool unscramble) {
    OutputFile out(job.TreeFile(job.item.name));
    // Only what the archive holds is written: a damaged directory can claim gigabytes for an
    // entry of a small file, and zeros in their place would fill the disk.
    CopyBytes(job.archive, job.start, job.HeldSize(), out,
              unscramble ? PieceTransform(Scramble) : PieceTransform());
    out.Close();
    job.List(job.item.name);
}
