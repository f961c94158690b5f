/*
 * Creates a uniquely named temporary directory, keeps it in a function-local static whose
 * destructor deletes it, and writes input files for the targets.
 */
#include "scratch_directory.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "fuzz_entries.h"

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "zerin-fuzz-XXXXXX").string();
    // mkdtemp writes the name it made over the X's, so pattern is the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    // Errors go to ignored, since an exception leaving a destructor would end the process.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

const ScratchDirectory& ScratchDirectory::Fresh() {
    static ScratchDirectory scratch;
    for (const auto& item : fs::directory_iterator(scratch.root_)) fs::remove_all(item.path());
    fs::create_directory(scratch.game());
    return scratch;
}

void WriteFuzzFile(const fs::path& path, const void* data, std::size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    FuzzCheck(static_cast<bool>(out), "the fuzz input could not be written to a file");
}
