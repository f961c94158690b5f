// DFA entries: an animation that changes parts of one picture, its frames all of one size, as a
// sheet (animation_sheet.h). The side file keeps the header's two unknown words and the bytes
// after the last frame; the patches are worked out anew from the frames.

#include "animation_sheet.h"
#include "converters.h"
#include "dfa.h"

namespace {

constexpr std::uint64_t kMostWord = 0xFFFF;

class Dfa : public AnimationConverter {
public:
    Dfa() : AnimationConverter("DFA", kMostWord) {}

protected:
    Result<Unpacked> Unpack(std::string_view, std::span<const std::uint8_t> entry) const override {
        Result<DfaFile> read = DecodeDfa(entry);
        if (!read) return Problem{read.problem};
        DfaFile& dfa = *read.value;
        Unpacked unpacked;
        unpacked.notes = {
            "May be edited: unknown 1 and unknown 2 (the header's second and third words), trailing",
            "(bytes after the last frame). Each frame is stored as the pixels it changes in frame 0.",
        };
        SideFileWriter& items = unpacked.items;
        items.Put("frame size", SizeText(dfa.width, dfa.height));
        items.PutHex("unknown 1", dfa.unknown1, 4);
        items.PutHex("unknown 2", dfa.unknown2, 4);
        items.PutBytes("trailing", dfa.trailing);
        unpacked.frames = std::move(dfa.frames);
        return unpacked;
    }

    std::vector<Frame> FrameSizes(const SideFile& side, std::size_t count) const override {
        return std::vector<Frame>(count, FrameSizeItem(side, "frame size"));
    }

    std::optional<std::string> LayoutProblem(std::string_view, const SideFile& side,
                                             std::vector<Frame> frames) const override {
        return DfaLayoutProblem(ModelOf(side, std::move(frames)));
    }

    Result<Bytes> Pack(std::string_view, const SideFile& side, std::vector<Frame> frames) const override {
        return EncodeDfa(ModelOf(side, std::move(frames)));
    }

private:
    // The DFA of the frames and the side file's items.
    static DfaFile ModelOf(const SideFile& side, std::vector<Frame> frames) {
        DfaFile dfa;
        const Frame size = FrameSizeItem(side, "frame size");
        dfa.width = size.width;
        dfa.height = size.height;
        dfa.unknown1 = static_cast<std::uint16_t>(side.Number("unknown 1", kMostWord));
        dfa.unknown2 = static_cast<std::uint16_t>(side.Number("unknown 2", kMostWord));
        dfa.trailing = side.HexBytes("trailing");
        dfa.frames = std::move(frames);
        return dfa;
    }
};

}  // namespace

const Converter& DfaConverter() {
    static const Dfa converter;
    return converter;
}
