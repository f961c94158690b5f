/*
 * Finds an entry's converter by turning its type name into a type code and switching on that;
 * callers borrow the converter and do not own it.
 */
#include "registry.h"

#include "converters.h"
#include "type_names.h"

const Converter* ConverterFor(std::string_view typeName) {
    switch (TypeCodeOf(typeName)) {
        case kMif: return &MifConverter();
        case kVoc: return &VocConverter();
        case kXmi: return &XmiConverter();
        case kXfm: return &XfmConverter();
        case kCfa: return &CfaConverter();
        case kDfa: return &DfaConverter();
        case kCif: return &CifConverter();
        case kRmd: return &RmdConverter();
        case kInf: return &InfConverter();
        case kSet: return &SetConverter();
        case kImg: return &ImgConverter();
        case kUnknownType: return nullptr;
    }
    // Reached only by a code that matches none of the cases.
    return nullptr;
}

const Converter& StoredConverter() { return StoredEntries(); }
