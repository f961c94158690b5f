/*
 * Gives converters one way to read files by name, from a folder on disk or from exported files
 * still in memory. In both classes PathOf supplies the path for messages; DirectoryFiles also
 * opens its files by it, while ExportedFileSet looks names up in a map and touches no disk.
 */
#include "tree_files.h"

#include <algorithm>
#include <filesystem>

#include "failure.h"
#include "platform.h"

Bytes DirectoryFiles::Read(std::string_view name) const { return ReadWholeFile(PathOf(name)); }

std::optional<Bytes> DirectoryFiles::ReadIfPresent(std::string_view name, std::size_t maxBytes) const {
    std::string path = PathOf(name);
    if (!PathExists(path)) return std::nullopt;
    return ReadFileStart(path, maxBytes);
}

std::uint64_t DirectoryFiles::SizeOf(std::string_view name) const {
    std::error_code error;
    // The error_code form does not throw when the file is missing or cannot be examined; the size
    // is then 0, as for an unknown name in ExportedFileSet.
    std::uintmax_t size = std::filesystem::file_size(platform::FsPath(PathOf(name)), error);
    return error ? 0 : size;
}

std::string DirectoryFiles::PathOf(std::string_view name) const {
    return folder_ + platform::kPathSeparator + platform::FileNameOf(name);
}

ExportedFileSet::ExportedFileSet(const ExportedFiles& exported, const WorkTree& tree, std::string_view typeName)
    : tree_(tree), typeName_(typeName) {
    // Keeps pointers, not copies: exported must outlive this set, and its files must not be
    // changed or moved meanwhile.
    for (const TreeFile& file : exported.files) files_[file.name] = &file.bytes;
}

Bytes ExportedFileSet::Read(std::string_view name) const {
    auto found = files_.find(name);
    if (found == files_.end()) throw OpenError(PathOf(name));
    return *found->second;
}

std::optional<Bytes> ExportedFileSet::ReadIfPresent(std::string_view name, std::size_t maxBytes) const {
    auto found = files_.find(name);
    if (found == files_.end()) return std::nullopt;
    const Bytes& bytes = *found->second;
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), maxBytes)));
}

std::uint64_t ExportedFileSet::SizeOf(std::string_view name) const {
    auto found = files_.find(name);
    return found == files_.end() ? 0 : found->second->size();
}

std::string ExportedFileSet::PathOf(std::string_view name) const { return tree_.TreeFile(typeName_, name); }
