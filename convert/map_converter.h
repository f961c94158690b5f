#pragma once
// The Tiled map the map converters make of a MIF or RMD entry, for a window that draws the
// levels of a map without writing its files.

#include <optional>
#include <variant>

#include "converter.h"
#include "tmx.h"

// The map the unpacker writes for a MIF or RMD entry (its type told by its name), or the
// warning with which it carries the entry as stored instead, the same as its export gives;
// nothing for an entry of another type.
std::optional<std::variant<TmxMap, CarriedAsStored>> MapOfEntry(const EntryBytes& entry);
