#include "converter.h"

#include <stdexcept>

PreparedEntry Converter::Prepare(const TreeFiles&, std::string_view, const ConversionContext&) const {
    throw std::logic_error("Prepare called for a line its converter does not claim");
}
