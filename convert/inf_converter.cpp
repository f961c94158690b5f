// INF entries are scrambled in the archive and written in clear in the tree; the scrambling
// is its own inverse, so the same transform serves both ways. Out of the archive an entry is
// streamed through it piece by piece. On the way back each file is read whole, as text: an
// editor may have put a byte-order mark before the text (Notepad does), and the mark is no part
// of the game's text, so it is dropped before the rest is scrambled.

#include "converters.h"
#include "scramble.h"

namespace {

class Inf : public Converter {
public:
    bool Streams() const override { return true; }
    Export ExportEntry(const EntryBytes&, const ConversionContext&) const override { return CarriedAsStored{}; }
    PieceTransform StreamTransform() const override { return Scramble; }

    bool Claims(std::string_view) const override { return true; }
    PreparedEntry Prepare(const TreeFiles& files, std::string_view listLine, const ConversionContext&) const override {
        const Bytes file = files.Read(listLine);
        const std::span<const std::uint8_t> text = WithoutByteOrderMark(file);
        PreparedEntry prepared;
        prepared.entry.assign(text.begin(), text.end());
        Scramble(prepared.entry);
        return prepared;
    }
    // The file, and the entry scrambled from it.
    std::uint64_t PrepareCost(const TreeFiles& files, std::string_view listLine) const override {
        return 2 * files.SizeOf(listLine);
    }
};

}  // namespace

const Converter& InfConverter() {
    static const Inf converter;
    return converter;
}
