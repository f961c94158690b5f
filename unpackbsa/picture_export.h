#pragma once

#include "entry_job.h"
#include "picture.h"
#include "type_names.h"

// Writes an IMG or SET entry whose layout is known as a PNG picture (with its side files) and
// lists it; returns false, having written nothing, for every other entry. Pictures without
// their own palette are shown in colours.
bool ExportPicture(const EntryJob& job, TypeCode code, const ColourTable& colours);
