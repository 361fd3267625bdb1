// Authored data files: shapes that an authoring step (modelgen_author, run by hand) works
// out numerically from a small source file and commits. Each records what it was made
// from, a "madefrom <source file> <hash>" line, so that the build refuses one whose source
// has changed since.
#pragma once

#include "content_file.h"

#include <string>

namespace mg {

// FNV-1a 64 of the file's bytes, as 16 hex digits; throws when the file cannot be read.
std::string fileHash(const std::string& path);
// The "madefrom" line (with its newline) for a source file in dataDir.
std::string madeFromLine(const std::string& dataDir, const std::string& source);
// Throws, naming the authoring step to run, when the authored file was not made from
// the source file as it is now.
void checkMadeFrom(const ContentFile& authored, const std::string& dataDir, const std::string& model);

} // namespace mg
