#pragma once
// The converter of each entry type. Adding a type is one converter file and one line here.

#include <string_view>

#include "converter.h"

// The converter of a type name, or nullptr for a type that is not one of the eleven.
const Converter* ConverterFor(std::string_view typeName);

// The converter that carries entries exactly as stored: entries of unknown types, and every
// entry of a raw unpack.
const Converter& StoredConverter();
