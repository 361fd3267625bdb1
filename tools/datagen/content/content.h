#pragma once
// Generators of the show's content. Each generator makes one or more members of
// Data.bin (a picture and its alpha companion, say) from code and the small data
// files under tools/datagen/content/data; the same input always gives the same
// bytes. A generator registers itself with CONTENT_GENERATOR in its own source
// file, which the mo_content program compiles in.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bmp_writer.h"

namespace content {

// Member name -> its bytes.
using Members = std::map<std::string, std::vector<uint8_t>>;

struct Context {
    std::string dataDir;  // tools/datagen/content/data of the source tree
    std::string DataPath(const std::string& file) const { return dataDir + "/" + file; }
};

// Fills *out with every member it names; false with a message in *error.
using GenerateFn = bool (*)(const Context& context, Members* out, std::string* error);

struct Generator {
    std::vector<std::string> names;  // the members it makes
    GenerateFn generate = nullptr;
};

std::vector<Generator>& Registry();
bool Register(std::vector<std::string> names, GenerateFn generate);

// Helpers for picture generators: encode and store a picture or an alpha
// companion under its member name.
bool PutPicture(Members* out, const std::string& name, const datagen::RgbImage& image, std::string* error);
bool PutAlpha(Members* out, const std::string& name, const datagen::GreyImage& alpha, std::string* error);

}  // namespace content

#define CONTENT_CONCAT2(a, b) a##b
#define CONTENT_CONCAT(a, b) CONTENT_CONCAT2(a, b)
// CONTENT_GENERATOR(Function, "member.bmp", "member_alpha.bmp")
#define CONTENT_GENERATOR(fn, ...) \
    static const bool CONTENT_CONCAT(kRegistered_, __LINE__) = ::content::Register({__VA_ARGS__}, &fn)
