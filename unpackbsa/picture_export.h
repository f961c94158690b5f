#pragma once
// IMG and SET entries out to PNG pictures, in three steps: what the conversion needs is read
// from the archive, converted (on any thread), and the files written and listed at the entry's
// turn.

#include <array>
#include <optional>
#include <string>

#include "entry_job.h"
#include "picture_colours.h"
#include "type_names.h"

// What the conversion of one picture entry needs from the archive.
struct PictureSource {
    ImgClass found;  // for a SET strip, its size (layout kFixed: plain indices, no side file)
    Bytes pixels;    // the indices, or what follows a compressed picture's header
    std::optional<std::array<std::uint8_t, kPalFileSize>> ownPalette;
};

// The files of a converted picture, or why it is extracted as stored instead.
struct ConvertedPicture {
    std::optional<Bytes> pal;  // its own palette, when it has one
    Bytes png;
    std::optional<Bytes> met;  // the header's words, for a headed picture
    std::string problem;       // set when the picture is extracted as stored
};

// Reads what an IMG or SET entry's conversion needs; nothing, having read little, when it is
// not a layout the unpacker converts (it is then extracted as stored, silently).
std::optional<PictureSource> ReadPicture(const EntryJob& job, TypeCode code);

// The picture's files; pictures without their own palette are shown in colours.
ConvertedPicture ConvertPicture(const PictureSource& source, const ColourTable& colours);

// Writes the ".PAL", the ".PNG", its list line, then the ".MET", in that order.
void WritePicture(const EntryJob& job, const ConvertedPicture& picture);
