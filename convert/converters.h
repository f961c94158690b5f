#pragma once
// Each converter, as the registry finds it.

#include "converter.h"

const Converter& StoredEntries();     // carried byte for byte
const Converter& InfConverter();      // scrambled text, written in clear
const Converter& SetConverter();      // 64-pixel-wide tile strips as PNG pictures
const Converter& ImgConverter();      // pictures as PNG, with their side files
const Converter& CifConverter();      // animations and pieces as PNG sheets, with their side files
const Converter& CfaConverter();      // creature animations as PNG sheets, with their side files
const Converter& DfaConverter();      // animations of one picture's parts as PNG sheets, with their side files
const Converter& VocConverter();      // sounds as 8-bit mono WAV files, with their side files
const Converter& XmiConverter();      // music as MIDI files, with their side files
const Converter& MifConverter();      // maps of levels as Tiled maps (TMX), drawn with the one tileset VOXELS.TSX
const Converter& RmdConverter();      // wilderness blocks as Tiled maps, the same way
const Converter& XfmConverter();      // the FM arrangement of the music, the same way
