#pragma once
// The --help text of each program, made at build time from the source of its manual
// page (man/PROGRAM.txt), so the two always say the same.

#include <string_view>

extern const std::string_view kUnpackbsaHelp;
extern const std::string_view kRepackbsaHelp;
extern const std::string_view kBrowsebsaHelp;
