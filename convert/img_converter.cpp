// IMG entries: pictures in the layouts of img.h become PNG pictures. A headed picture keeps its
// header's other words and flags in a ".MET" beside its PNG, and its own palette, when it has
// one, in a ".PAL"; the ".MET" is what tells the way back that the picture has a header. Lines
// of the IMG list are PNG pictures, except those that keep the ".IMG" extension: entries
// carried as stored.
//
// On the way back headed pictures share one working palette over the run, as they always
// have: each is stored back in 6 bits after its picture, and a ".PAL" shorter than 768 bytes
// lays its bytes over what the pictures before it left there. Such a picture is made at its
// turn; every other one is made on its own and only passes its palette on at its turn.

#include <algorithm>

#include "converters.h"
#include "failure.h"
#include "picture_colours.h"
#include "type_names.h"

namespace {

constexpr std::string_view kMetExtension = ".MET";
constexpr std::string_view kPalExtension = ".PAL";
constexpr std::uint32_t kSquare64Size = 64 * 64;
// A picture's header stores width and height in 16 bits.
constexpr std::uint32_t kMaxHeaderSide = 65535;

// The entry's bytes followed by those after it, as the layouts read them.
Bytes Readable(const EntryBytes& entry) {
    Bytes all = entry.bytes;
    all.insert(all.end(), entry.after.begin(), entry.after.end());
    return all;
}

Bytes Slice(const Bytes& bytes, std::uint64_t at, std::uint64_t count) {
    Bytes slice(static_cast<std::size_t>(count));
    if (at < bytes.size()) {
        std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes.size() - at));
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), have, slice.begin());
    }
    return slice;
}

struct WorkingPalette : ImportState {
    Palette palette{};
};

struct HeadedEntry {
    Bytes entry;
    bool custom = false;  // an own palette was in force
    Palette workingAfter{};
    std::string uncompressedBecause;  // why it is stored uncompressed, when it is
};

// The entry of a headed picture from its indices, mapped with working when custom (an own
// palette was in force) and stored after them; the working palette is stored back in 6 bits
// whichever was in force.
HeadedEntry EncodeHeaded(const ImageHeader& header, const Bytes& indices, bool custom, Palette working) {
    HeadedEntry made;
    made.custom = custom;
    Bytes stored = StoreWorkingPalette(working);
    HeadedEntryBytes bytes = EncodeHeadedEntry(header, indices, custom ? stored : Bytes());
    made.entry = std::move(bytes.entry);
    made.uncompressedBecause = std::move(bytes.uncompressedBecause);
    made.workingAfter = working;
    return made;
}

// The entry of a headed picture's PNG. Its own palette comes from its ".PAL" (laid over working
// and multiplied by 4) or, when its flags ask for one, is built from the picture; without
// either it maps to runPalette.
HeadedEntry MakeHeadedEntry(const PngPicture& picture, const ImageHeader& header, const std::optional<Bytes>& pal,
                            const Palette& runPalette, Palette working) {
    bool custom = false;
    if (pal) {
        LoadPalFile(*pal, working);
        custom = true;
    } else if ((header.flags & kOwnPaletteFlag) != 0) {
        working = BuildWorkingPalette(picture);
        custom = true;
    }
    return EncodeHeaded(header, MapPicture(picture, custom ? working : runPalette), custom, working);
}

std::string CompressionNote(const std::string& path, const std::string& problem) {
    return "WARNING: the picture " + path + " cannot be stored compressed (" + problem + "); it is stored uncompressed.";
}

// A picture entry's pixels as indices, with what its layout says of them.
struct ImgPicture {
    ImgClass found;
    Bytes indices;
    Bytes pal;  // the own palette as stored, for the own-palette layouts
    bool OwnPalette() const {
        return found.layout == ImgLayout::kHeadedOwnPalette || found.layout == ImgLayout::kCompressedOwnPalette;
    }
    ColourTable Colours(const ConversionContext& context) const {
        if (!OwnPalette()) return context.colours;
        return OwnPaletteColours(std::span<const std::uint8_t, kPalFileSize>(pal.data(), kPalFileSize));
    }
};

// The picture of an entry, or why it is carried as stored.
std::variant<ImgPicture, CarriedAsStored> ReadPicture(const EntryBytes& entry) {
    const Bytes all = Readable(entry);
    std::array<std::uint8_t, ImageHeader::kSize> headerBytes{};
    std::copy_n(all.begin(), std::min(all.size(), headerBytes.size()), headerBytes.begin());
    ImgClass found = ClassifyImg(entry.name, entry.size, headerBytes);
    // An entry cut short by the end of the archive is carried as far as it goes; only the
    // fixed-size pictures, which never depended on their entry's size, are still shown whole.
    if (found.layout != ImgLayout::kFixed && entry.IsCut()) return CarriedAsStored{};
    if (found.layout == ImgLayout::kNotPicture) {
        return StoredBecause("the IMG entry " + entry.name + " of " + std::to_string(entry.size) +
                             " bytes has none of the picture layouts");
    }
    if (found.layout == ImgLayout::kCompressedMisfit) {
        return StoredBecause("the compressed picture " + entry.name + " does not fit the sizes its header gives");
    }
    const bool compressed = found.layout == ImgLayout::kCompressed || found.layout == ImgLayout::kCompressedOwnPalette;
    if (std::optional<std::string> reason = PngCannotHold(found.size)) {
        return StoredBecause((compressed ? "the compressed picture " : "the picture ") + entry.name + " " + *reason);
    }

    const std::uint64_t pixelCount = std::uint64_t{found.size.width} * found.size.height;
    ImgPicture picture{found, {}, {}};
    switch (found.layout) {
        case ImgLayout::kSquare64:
        case ImgLayout::kFixed:
            picture.indices = Slice(all, 0, pixelCount);
            break;
        case ImgLayout::kHeaded:
        case ImgLayout::kHeadedOwnPalette:
            picture.indices = Slice(all, ImageHeader::kSize, pixelCount);
            break;
        default: {
            Result<Bytes> decompressed =
                DecompressPixels(found.header, Slice(all, ImageHeader::kSize, found.header.length));
            if (!decompressed) {
                return StoredBecause("the compressed picture " + entry.name + " " + decompressed.problem);
            }
            picture.indices = std::move(*decompressed.value);
        }
    }
    if (picture.OwnPalette()) picture.pal = Slice(all, entry.size - kPalFileSize, kPalFileSize);
    return picture;
}

class Img : public Converter {
public:
    // The 12 header bytes are read whatever the entry's size, and a picture of a fixed size is
    // always its table's size: both may reach past the entry.
    std::uint64_t BytesAfter(const std::string& name, std::uint32_t size) const override {
        std::uint64_t wanted = ImageHeader::kSize;
        if (size == kSquare64Size) return 0;
        if (std::optional<PictureSize> fixed = FixedImageTable(name)) wanted = std::uint64_t{fixed->width} * fixed->height;
        return wanted > size ? wanted - size : 0;
    }

    Export ExportEntry(const EntryBytes& entry, const ConversionContext& context) const override {
        std::variant<ImgPicture, CarriedAsStored> read = ReadPicture(entry);
        if (auto* stored = std::get_if<CarriedAsStored>(&read)) return *stored;
        ImgPicture& picture = std::get<ImgPicture>(read);
        const ImgClass& found = picture.found;
        Bytes& indices = picture.indices;
        ExportedFiles exported;
        const bool ownPalette = picture.OwnPalette();
        const ColourTable colours = picture.Colours(context);
        const Bytes& pal = picture.pal;
        if (ownPalette) exported.files.push_back({ReplaceExtension(entry.name, kPalExtension), pal});
        exported.listLine = ReplaceExtension(entry.name, kPngExtension);
        exported.files.push_back({exported.listLine, EncodePicture(indices, found.size, colours)});
        const bool headed = found.layout != ImgLayout::kSquare64 && found.layout != ImgLayout::kFixed;
        if (headed) exported.files.push_back({ReplaceExtension(entry.name, kMetExtension), EncodeMetFile(found.header)});

        // The palette the way back maps the picture with: the ".PAL" as it is read back, or the
        // run's palette. A palette built from the picture (flags asking for one, no ".PAL") has
        // no shortcut: the proof reads the picture back.
        Palette mappedWith = context.palette;
        if (ownPalette) {
            mappedWith = Palette{};
            LoadPalFile(pal, mappedWith);
        } else if (headed && (found.header.flags & kOwnPaletteFlag) != 0) {
            return exported;
        }
        if (!IndicesComeBack(indices, colours, mappedWith)) return exported;
        if (headed) {
            exported.makeBack = [header = found.header, indices = std::move(indices), ownPalette, mappedWith] {
                return EncodeHeaded(header, indices, ownPalette, mappedWith).entry;
            };
        } else {
            exported.makeBack = [indices = std::move(indices)] { return indices; };
        }
        return exported;
    }

    std::optional<Shown> Pictures(const EntryBytes& entry, const ConversionContext& context) const override {
        std::variant<ImgPicture, CarriedAsStored> read = ReadPicture(entry);
        if (auto* stored = std::get_if<CarriedAsStored>(&read)) return *stored;
        ImgPicture& picture = std::get<ImgPicture>(read);
        Frame frame{static_cast<std::uint16_t>(picture.found.size.width),
                    static_cast<std::uint16_t>(picture.found.size.height), std::move(picture.indices)};
        return EntryPictures{{{std::move(frame), 0, 0}}, picture.Colours(context), picture.OwnPalette()};
    }

    std::uint64_t PrepareCost(const TreeFiles& files, std::string_view listLine) const override {
        return PicturePrepareCost(files, listLine);
    }

    bool Claims(std::string_view listLine) const override { return Extension(listLine) != ".IMG"; }

    std::vector<std::string> LineFiles(std::string_view listLine) const override {
        return {std::string(listLine), ReplaceExtension(listLine, kMetExtension), ReplaceExtension(listLine, kPalExtension)};
    }

    PreparedEntry Prepare(const TreeFiles& files, std::string_view listLine,
                          const ConversionContext& context) const override {
        const std::string path = files.PathOf(listLine);
        PngPicture picture = PngPicture::Decode(files.Read(listLine), path);
        std::optional<Bytes> met = files.ReadIfPresent(ReplaceExtension(listLine, kMetExtension), 6);
        if (!met) return {MapPicture(picture, context.PicturePalette(path)), {}, {}};

        if (picture.width() > kMaxHeaderSide || picture.height() > kMaxHeaderSide) {
            throw InputError("The picture " + path + " is " + std::to_string(picture.width()) + " x " +
                             std::to_string(picture.height()) +
                             " pixels, but a picture with a header can be at most 65535 pixels wide and high");
        }
        ImageHeader header;
        ParseMetFile(*met, header);
        header.width = static_cast<std::uint16_t>(picture.width());
        header.height = static_cast<std::uint16_t>(picture.height());
        std::optional<Bytes> pal = files.ReadIfPresent(ReplaceExtension(listLine, kPalExtension), kPalFileSize);
        // Only a picture without a palette of its own is mapped to the run's.
        const Palette& runPalette =
            pal || (header.flags & kOwnPaletteFlag) != 0 ? context.palette : context.PicturePalette(path);

        PreparedEntry prepared;
        if (pal && pal->size() < kPalFileSize) {
            // The short ".PAL" lies over what the working palette held before: made at its turn.
            prepared.finish = [picture = std::move(picture), header, pal, path, runPalette](
                                  ImportState* state, PreparedEntry& self) {
                Palette& working = static_cast<WorkingPalette*>(state)->palette;
                HeadedEntry made = MakeHeadedEntry(picture, header, pal, runPalette, working);
                working = made.workingAfter;
                self.entry = std::move(made.entry);
                if (!made.uncompressedBecause.empty()) self.notes.push_back(CompressionNote(path, made.uncompressedBecause));
            };
            return prepared;
        }
        // A whole ".PAL", a palette built from the picture, or none: the entry does not depend
        // on the working palette the pictures before left behind.
        HeadedEntry made = MakeHeadedEntry(picture, header, pal, runPalette, Palette{});
        prepared.entry = std::move(made.entry);
        if (!made.uncompressedBecause.empty()) prepared.notes.push_back(CompressionNote(path, made.uncompressedBecause));
        prepared.finish = [custom = made.custom, after = made.workingAfter](ImportState* state, PreparedEntry&) {
            Palette& working = static_cast<WorkingPalette*>(state)->palette;
            if (custom) {
                working = after;
            } else {
                StoreWorkingPalette(working);
            }
        };
        return prepared;
    }

    std::unique_ptr<ImportState> NewImportState() const override { return std::make_unique<WorkingPalette>(); }
};

}  // namespace

const Converter& ImgConverter() {
    static const Img converter;
    return converter;
}
