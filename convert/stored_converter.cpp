// Entries the tools do not convert: the file is the entry, byte for byte, both ways.

#include "converters.h"

namespace {

class Stored : public Converter {
public:
    bool Streams() const override { return true; }
    Export ExportEntry(const EntryBytes&, const ConversionContext&) const override { return CarriedAsStored{}; }
    bool Claims(std::string_view) const override { return false; }
};

}  // namespace

const Converter& StoredEntries() {
    static const Stored converter;
    return converter;
}
