#include "converter.h"

#include <stdexcept>

CarriedAsStored StoredBecause(const std::string& what) {
    return {"WARNING: " + what + "; it is extracted as stored."};
}

const std::vector<TreeFile>& Converter::FolderFiles() const {
    static const std::vector<TreeFile> none;
    return none;
}

PreparedEntry Converter::Prepare(const TreeFiles&, std::string_view, const ConversionContext&) const {
    throw std::logic_error("Prepare called for a line its converter does not claim");
}

std::uint64_t Converter::PrepareCost(const TreeFiles& files, std::string_view listLine) const {
    // The file read, what it is decoded to, and the entry made of it.
    return 4 * files.SizeOf(listLine);
}
