#include "picture_export.h"

#include <array>

#include "picture.h"

namespace {

// Writes the picture of width x height indices starting at offset in the archive. Only a
// fixed-size picture can reach past the archive's end (by at most its own small size); those
// bytes read as zeros.
void ExportIndices(const EntryJob& job, std::uint64_t offset, PictureSize size, const ColourTable& colours) {
    Bytes indices(std::size_t{size.width} * size.height);
    job.archive.ReadPadded(offset, indices.data(), indices.size());
    std::string picture = ReplaceExtension(job.item.name, ".PNG");
    RenderPicture(indices, size, colours).Save(job.TreeFile(picture));
    job.List(picture);
}

// A picture with no pixels has no PNG form, and one beyond the PNG layer's limit is refused by
// the repacker; both stay raw so that nothing is lost.
bool Convertible(PictureSize size) {
    return size.width != 0 && size.height != 0 && std::uint64_t{size.width} * size.height <= kMaxPngPixels;
}

bool ExportSet(const EntryJob& job, const ColourTable& colours) {
    PictureSize size{kSetWidth, SetHeight(job.item.size)};
    // A strip cut short by the end of the archive is carried as far as it goes.
    if (job.IsCut() || !Convertible(size)) return false;
    ExportIndices(job, job.start, size, colours);
    return true;
}

bool ExportImg(const EntryJob& job, const ColourTable& colours) {
    std::array<std::uint8_t, ImageHeader::kSize> headerBytes{};
    job.archive.ReadPadded(job.start, headerBytes.data(), headerBytes.size());
    ImgClass found = ClassifyImg(job.item.name, job.item.size, headerBytes);
    if (found.layout == ImgLayout::kNotPicture || !Convertible(found.size)) return false;
    // A picture whose bytes are cut short by the end of the archive is carried as far as it
    // goes; only the fixed-size pictures, which never depended on their entry's size, are
    // still shown whole.
    if (found.layout != ImgLayout::kFixed && job.IsCut()) return false;

    switch (found.layout) {
        case ImgLayout::kSquare64:
        case ImgLayout::kFixed:
            ExportIndices(job, job.start, found.size, colours);
            return true;
        case ImgLayout::kHeaded:
            ExportIndices(job, job.start + ImageHeader::kSize, found.size, colours);
            break;
        case ImgLayout::kHeadedOwnPalette: {
            std::uint64_t pixels = job.start + ImageHeader::kSize;
            std::array<std::uint8_t, kPalFileSize> palette{};
            job.archive.ReadPadded(pixels + std::uint64_t{found.size.width} * found.size.height, palette.data(),
                                   palette.size());
            // The palette's side file comes first, then the picture, then the header's.
            WriteWholeFile(job.TreeFile(ReplaceExtension(job.item.name, ".PAL")), Bytes(palette.begin(), palette.end()));
            ExportIndices(job, pixels, found.size, OwnPaletteColours(palette));
            break;
        }
        case ImgLayout::kNotPicture:
            return false;
    }
    WriteWholeFile(job.TreeFile(ReplaceExtension(job.item.name, ".MET")), EncodeMetFile(found.header));
    return true;
}

}  // namespace

bool ExportPicture(const EntryJob& job, TypeCode code, const ColourTable& colours) {
    if (code == kSet) return ExportSet(job, colours);
    if (code == kImg) return ExportImg(job, colours);
    return false;
}
