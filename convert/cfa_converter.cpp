// CFA entries: a creature's animation, its frames all of one size, as a sheet (animation_sheet.h).
// The side file keeps the header's offsets and unknown bytes, the colour table and the bytes
// after the pixel data; the codes' width, the packed rows, the start table and the length are
// written down as read, but the encoder works them out anew.

#include "animation_sheet.h"
#include "cfa.h"
#include "converters.h"

namespace {

constexpr std::uint64_t kMostWord = 0xFFFF;

class Cfa : public AnimationConverter {
public:
    Cfa() : AnimationConverter("CFA", kCfaMostFrames) {}

protected:
    Result<Unpacked> Unpack(std::string_view, std::span<const std::uint8_t> entry) const override {
        Result<CfaFile> read = DecodeCfa(entry);
        if (!read) return Problem{read.problem};
        CfaFile& cfa = *read.value;
        Unpacked unpacked;
        unpacked.notes = {
            "May be edited: x offset, y offset, unknown (the header's bytes 74 and 75), trailing (bytes",
            "after the pixel data), colours (the colour table: the palette index of each code in turn; a",
            "colour the frames use that it lacks is added at its end, so it need not be edited).",
            "The items after colours are as read, for information: repackbsa works them out anew.",
        };
        SideFileWriter& items = unpacked.items;
        items.Put("frame size", SizeText(cfa.width, cfa.height));
        items.Put("x offset", cfa.xOffset);
        items.Put("y offset", cfa.yOffset);
        items.PutBytes("unknown", cfa.unknown);
        items.PutBytes("trailing", cfa.trailing);
        items.PutBytes("colours", cfa.colours);
        items.Put("bits per code", cfa.bitsPerCode);
        items.Put("bytes per row", cfa.bytesPerRow);
        std::string starts;
        for (std::uint16_t start : cfa.starts) starts += (starts.empty() ? "" : " ") + std::to_string(start);
        items.Put("start table", starts);
        items.Put("total length", cfa.totalLength);
        unpacked.frames = std::move(cfa.frames);
        return unpacked;
    }

    std::vector<Frame> FrameSizes(const SideFile& side, std::size_t count) const override {
        return std::vector<Frame>(count, FrameSizeItem(side, "frame size"));
    }

    std::optional<std::string> LayoutProblem(std::string_view, const SideFile& side,
                                             std::vector<Frame> frames) const override {
        return CfaLayoutProblem(ModelOf(side, std::move(frames)));
    }

    Result<Bytes> Pack(std::string_view, const SideFile& side, std::vector<Frame> frames) const override {
        return EncodeCfa(ModelOf(side, std::move(frames)));
    }

private:
    // The CFA of the frames and the side file's items.
    static CfaFile ModelOf(const SideFile& side, std::vector<Frame> frames) {
        CfaFile cfa;
        const Frame size = FrameSizeItem(side, "frame size");
        cfa.width = size.width;
        cfa.height = size.height;
        cfa.xOffset = static_cast<std::uint16_t>(side.Number("x offset", kMostWord));
        cfa.yOffset = static_cast<std::uint16_t>(side.Number("y offset", kMostWord));
        const Bytes unknown = side.HexBytes("unknown");
        if (unknown.size() != cfa.unknown.size()) {
            side.Fail("unknown", "\"" + side.Text("unknown") + "\" is not two bytes");
        }
        std::copy(unknown.begin(), unknown.end(), cfa.unknown.begin());
        cfa.trailing = side.HexBytes("trailing");
        cfa.colours = side.HexBytes("colours");
        cfa.frames = std::move(frames);
        return cfa;
    }
};

}  // namespace

const Converter& CfaConverter() {
    static const Cfa converter;
    return converter;
}
