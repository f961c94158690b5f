#include "picture_export.h"

bool ExportPicture(const EntryJob&, TypeCode) { return false; }
