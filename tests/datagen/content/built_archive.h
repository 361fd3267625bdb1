#pragma once
// The Data.bin that the build made, read with the show's own archive code.
#include <cstdint>
#include <string>
#include <vector>

#include "zel_archive.h"

// The archive, opened once for the test process; null when it cannot be opened.
zel_cArchive* BuiltArchive();
// The bytes of a member, or empty when the archive has no such member. Looked
// up by exact name, not by the archive's substring search.
std::vector<uint8_t> BuiltMember(const std::string& name);
