// INF entries are scrambled in the archive and written in clear in the tree; the scrambling
// is its own inverse, so the same transform serves both ways, piece by piece as files stream.

#include "converters.h"
#include "scramble.h"

namespace {

class Inf : public Converter {
public:
    bool Streams() const override { return true; }
    Export ExportEntry(const EntryBytes&, const ConversionContext&) const override { return CarriedAsStored{}; }
    PieceTransform StreamTransform() const override { return Scramble; }
    bool Claims(std::string_view) const override { return false; }
};

}  // namespace

const Converter& InfConverter() {
    static const Inf converter;
    return converter;
}
