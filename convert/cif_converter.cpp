// CIF entries: the frames of an animation or a set of pieces, each of its own size, as a sheet
// (animation_sheet.h). The side file keeps each headed frame's screen position and flags, whose
// low byte is the coding the frame is stored in; a headerless CIF's frames have neither.

#include "animation_sheet.h"
#include "cif.h"
#include "converters.h"

namespace {

// The largest 16-bit value, passed as the bound for the words that ModelOf casts to std::uint16_t.
constexpr std::uint64_t kMostWord = 0xFFFF;

// Unpack writes its per-frame items under these keys and FrameSizes and ModelOf look them up the
// same way, so changing the form would leave side files already written unreadable.
std::string FrameKey(std::size_t index, std::string_view item) { return FrameName(index) + " " + std::string(item); }

// Unpack splits an entry into frames and side file items; on the way back LayoutProblem and Pack
// both rebuild the same CifFile through ModelOf, so what is checked is what gets encoded. The
// entry's name goes to the codec both ways.
class Cif : public AnimationConverter {
public:
    Cif() : AnimationConverter("CIF", kMostWord) {}

protected:
    Result<Unpacked> Unpack(std::string_view name, std::span<const std::uint8_t> entry) const override {
        Result<CifFile> read = DecodeCif(name, entry);
        if (!read) return Problem{read.problem};
        CifFile& cif = *read.value;
        Unpacked unpacked;
        if (cif.headerless) {
            unpacked.notes = {
                "A headerless CIF: nine frames of the one size its name has, without positions or flags.",
                "Nothing here may be edited: the sheet is all there is to edit.",
            };
        } else {
            unpacked.notes = {
                "May be edited: each frame's position (x, y: where the game draws it) and flags (the low",
                "byte is the coding the frame is stored in: 0 raw, 2 run-length, 4 or 8 compressed; the",
                "high byte is kept as it is).",
            };
        }
        SideFileWriter& items = unpacked.items;
        // ModelOf accepts just these two words, and reads this item first to know which others to
        // expect.
        items.Put("headerless", cif.headerless ? "yes" : "no");
        for (std::size_t k = 0; k < cif.frames.size(); ++k) {
            CifFrame& frame = cif.frames[k];
            // The size has to be written before the picture is moved out below.
            items.Put(FrameKey(k, "size"), SizeText(frame.picture.width, frame.picture.height));
            if (!cif.headerless) {
                items.Put(FrameKey(k, "position"), std::to_string(frame.x) + ", " + std::to_string(frame.y));
                items.PutHex(FrameKey(k, "flags"), frame.flags, 4);
            }
            unpacked.frames.push_back(std::move(frame.picture));
            // Headerless frames get a position too, so that positions and frames stay the same
            // length and index k means one frame in both.
            unpacked.positions.emplace_back(frame.x, frame.y);
        }
        return unpacked;
    }

    std::vector<Frame> FrameSizes(const SideFile& side, std::size_t count) const override {
        std::vector<Frame> frames;
        // Each frame has its own size item here, so a missing one concerns that frame alone; a
        // count of 0 gives an empty list.
        for (std::size_t k = 0; k < count; ++k) frames.push_back(FrameSizeItem(side, FrameKey(k, "size")));
        return frames;
    }

    std::optional<std::string> LayoutProblem(std::string_view name, const SideFile& side,
                                             std::vector<Frame> frames) const override {
        return CifLayoutProblem(name, ModelOf(side, std::move(frames)));
    }

    Result<Bytes> Pack(std::string_view name, const SideFile& side, std::vector<Frame> frames) const override {
        return EncodeCif(name, ModelOf(side, std::move(frames)));
    }

private:
    // The CIF of the frames and the side file's items.
    static CifFile ModelOf(const SideFile& side, std::vector<Frame> frames) {
        CifFile cif;
        const std::string& headerless = side.Text("headerless");
        // Without this check the comparison below would take a misspelt "yes" for "no".
        if (headerless != "yes" && headerless != "no") side.Fail("headerless", "\"" + headerless + "\" is not yes or no");
        cif.headerless = headerless == "yes";
        for (std::size_t k = 0; k < frames.size(); ++k) {
            CifFrame frame;
            // Unpack wrote no position or flags for a headerless CIF, so they are not asked for
            // and the frame keeps its defaults.
            if (!cif.headerless) {
                auto [x, y] = side.NumberPair(FrameKey(k, "position"), ',', kMostWord);
                frame.x = static_cast<std::uint16_t>(x);
                frame.y = static_cast<std::uint16_t>(y);
                frame.flags = static_cast<std::uint16_t>(side.Number(FrameKey(k, "flags"), kMostWord));
            }
            // Width and height come with the picture; the "size" items are not read here.
            frame.picture = std::move(frames[k]);
            cif.frames.push_back(std::move(frame));
        }
        return cif;
    }
};

}  // namespace

const Converter& CifConverter() {
    // Built on the first call, which the language makes safe across threads, and shared by all
    // callers after that.
    static const Cif converter;
    return converter;
}
