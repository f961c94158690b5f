#include "picture_export.h"

namespace {

// A picture with no pixels has no PNG form, and one beyond the PNG layer's limit is refused by
// the repacker; both stay raw so that nothing is lost.
bool Convertible(PictureSize size) {
    return size.width != 0 && size.height != 0 && std::uint64_t{size.width} * size.height <= kMaxPngPixels;
}

// Reads count bytes at offset. Only a fixed-size picture can reach past the archive's end (by
// at most its own small size); those bytes read as zeros.
Bytes ReadBytes(const EntryJob& job, std::uint64_t offset, std::uint64_t count) {
    Bytes bytes(static_cast<std::size_t>(count));
    job.archive.ReadPadded(offset, bytes.data(), bytes.size());
    return bytes;
}

std::optional<PictureSource> ReadSet(const EntryJob& job) {
    PictureSize size{kSetWidth, SetHeight(job.item.size)};
    // A strip cut short by the end of the archive is carried as far as it goes.
    if (job.IsCut() || !Convertible(size)) return std::nullopt;
    return PictureSource{{ImgLayout::kFixed, size, {}}, ReadBytes(job, job.start, std::uint64_t{size.width} * size.height), {}};
}

std::optional<PictureSource> ReadImg(const EntryJob& job) {
    std::array<std::uint8_t, ImageHeader::kSize> headerBytes{};
    job.archive.ReadPadded(job.start, headerBytes.data(), headerBytes.size());
    ImgClass found = ClassifyImg(job.item.name, job.item.size, headerBytes);
    if (found.layout == ImgLayout::kNotPicture) return std::nullopt;
    // A picture whose bytes are cut short by the end of the archive is carried as far as it
    // goes; only the fixed-size pictures, which never depended on their entry's size, are
    // still shown whole.
    if (found.layout != ImgLayout::kFixed && job.IsCut()) return std::nullopt;

    const std::uint64_t pixels = std::uint64_t{found.size.width} * found.size.height;
    const std::uint64_t afterHeader = job.start + ImageHeader::kSize;
    PictureSource source{found, {}, {}};
    switch (found.layout) {
        case ImgLayout::kSquare64:
        case ImgLayout::kFixed:
            if (!Convertible(found.size)) return std::nullopt;
            source.pixels = ReadBytes(job, job.start, pixels);
            return source;
        case ImgLayout::kHeaded:
        case ImgLayout::kHeadedOwnPalette:
            if (!Convertible(found.size)) return std::nullopt;
            source.pixels = ReadBytes(job, afterHeader, pixels);
            break;
        case ImgLayout::kCompressed:
        case ImgLayout::kCompressedOwnPalette:
            // The converter refuses a picture without pixels; the stream is read all the same,
            // at most 65535 bytes.
            source.pixels = ReadBytes(job, afterHeader, found.header.length);
            break;
        case ImgLayout::kCompressedMisfit:
            return source;  // the converter says why it stays as stored
        case ImgLayout::kNotPicture:
            return std::nullopt;
    }
    if (found.layout == ImgLayout::kHeadedOwnPalette || found.layout == ImgLayout::kCompressedOwnPalette) {
        std::array<std::uint8_t, kPalFileSize> palette{};
        std::uint64_t at = job.start + job.item.size - kPalFileSize;
        job.archive.ReadPadded(at, palette.data(), palette.size());
        source.ownPalette = palette;
    }
    return source;
}

}  // namespace

std::optional<PictureSource> ReadPicture(const EntryJob& job, TypeCode code) {
    if (code == kSet) return ReadSet(job);
    if (code == kImg) return ReadImg(job);
    return std::nullopt;
}

ConvertedPicture ConvertPicture(const PictureSource& source, const ColourTable& colours) {
    const ImgClass& found = source.found;
    ConvertedPicture converted;
    const Bytes* indices = &source.pixels;
    std::optional<Bytes> decompressed;
    switch (found.layout) {
        case ImgLayout::kCompressedMisfit:
            converted.problem = "does not fit the sizes its header gives";
            return converted;
        case ImgLayout::kCompressed:
        case ImgLayout::kCompressedOwnPalette:
            if (!Convertible(found.size)) {
                converted.problem = "has no pixels that a PNG picture can hold";
                return converted;
            }
            decompressed = DecompressPixels(found.header, source.pixels, converted.problem);
            if (!decompressed) return converted;
            indices = &*decompressed;
            break;
        default:
            break;
    }
    if (source.ownPalette) converted.pal = Bytes(source.ownPalette->begin(), source.ownPalette->end());
    converted.png = EncodePicture(*indices, found.size, source.ownPalette ? OwnPaletteColours(*source.ownPalette) : colours);
    bool headed = found.layout != ImgLayout::kSquare64 && found.layout != ImgLayout::kFixed;
    if (headed) converted.met = EncodeMetFile(found.header);
    return converted;
}

void WritePicture(const EntryJob& job, const ConvertedPicture& picture) {
    if (picture.pal) WriteWholeFile(job.TreeFile(ReplaceExtension(job.item.name, ".PAL")), *picture.pal);
    std::string name = ReplaceExtension(job.item.name, ".PNG");
    WriteWholeFile(job.TreeFile(name), picture.png);
    job.List(name);
    if (picture.met) WriteWholeFile(job.TreeFile(ReplaceExtension(job.item.name, ".MET")), *picture.met);
}
