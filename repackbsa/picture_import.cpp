#include "picture_import.h"

bool PictureImporter::Import(ArchiveBuilder&, const std::string&, const std::string&, TypeCode) {
    return false;
}
