/*
 * Writes an archive front to back: the constructor emits the count, Add and AddFile append data
 * while noting names and sizes in entries_, and Complete encodes those notes as the directory. The
 * order of entries_ is therefore the order of the data. Sizes are checked before an entry's data
 * is written, so one over the limit throws without adding anything.
 */
#include "archive_builder.h"

#include <algorithm>
#include <limits>

#include "failure.h"

namespace {

// An entry's size is stored in 32 bits.
std::uint32_t EntrySize(std::uint64_t size, const std::string& path) {
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw InputError("The file " + path + " is larger than an archive entry can be (4 GiB)");
    }
    return static_cast<std::uint32_t>(size);
}

}  // namespace

// The count goes out before any entry, so the caller must know beforehand how many it will add.
ArchiveBuilder::ArchiveBuilder(const std::string& path, std::uint16_t count) : file_(path) {
    entries_.reserve(count);
    Bytes countBytes;
    AppendU16(countBytes, count);
    file_.out().Write(countBytes);
}

void ArchiveBuilder::Add(const std::string& name, const Bytes& data) {
    entries_.push_back({name, EntrySize(data.size(), name)});
    file_.out().Write(data);
}

std::uint64_t ArchiveBuilder::AddFile(const std::string& name, const std::string& path, const PieceTransform& transform) {
    InputFile in(path);
    std::uint32_t size = EntrySize(in.Size(), path);
    // A file that shrinks while it is read ends its entry where it ends.
    std::uint64_t copied = CopyBytes(in, 0, size, file_.out(), transform);
    // CopyBytes stops at size bytes even if the file grew meanwhile, so this cast loses nothing.
    entries_.push_back({name, static_cast<std::uint32_t>(copied)});
    return copied;
}

void ArchiveBuilder::Complete() {
    if (completed_) return;
    completed_ = true;
    file_.out().Write(EncodeDirectory(entries_));
    file_.Complete();
}

void ArchiveBuilder::Finish() {
    Complete();
    file_.Commit();
}

bool KeepPreviousArchive(const std::string& archive, const std::string& keptArchive) {
    if (!IsRegularFile(archive) || PathExists(keptArchive)) return false;
    KeepFileAs(archive, keptArchive);
    return true;
}
