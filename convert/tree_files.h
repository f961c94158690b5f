#pragma once
// The two places a converter's files are read from: a type directory of the work tree (the
// repacker), and the files just exported, in memory (the unpacker's proof).

#include <map>
#include <string>

#include "converter.h"
#include "work_tree.h"

class DirectoryFiles : public TreeFiles {
public:
    DirectoryFiles(const WorkTree& tree, std::string_view typeName) : folder_(tree.TypeDirectory(typeName)) {}
    // The files of any folder: a replacement file picked in a window, and those beside it.
    explicit DirectoryFiles(std::string folder) : folder_(std::move(folder)) {}

    Bytes Read(std::string_view name) const override;
    std::optional<Bytes> ReadIfPresent(std::string_view name, std::size_t maxBytes) const override;
    std::uint64_t SizeOf(std::string_view name) const override;
    std::string PathOf(std::string_view name) const override;

private:
    std::string folder_;
};

class ExportedFileSet : public TreeFiles {
public:
    // The files, named in messages as they will stand in the tree.
    ExportedFileSet(const ExportedFiles& exported, const WorkTree& tree, std::string_view typeName);

    Bytes Read(std::string_view name) const override;
    std::optional<Bytes> ReadIfPresent(std::string_view name, std::size_t maxBytes) const override;
    std::uint64_t SizeOf(std::string_view name) const override;
    std::string PathOf(std::string_view name) const override;

private:
    std::map<std::string, const Bytes*, std::less<>> files_;
    const WorkTree& tree_;
    std::string typeName_;
};
