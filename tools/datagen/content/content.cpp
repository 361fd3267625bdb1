/*
 * Registry is a function-local static, so generators registering from static initialisers in other
 * files always find it built. Register returns true only so it can initialise a static bool. The
 * Put helpers treat an empty encoding as failure and overwrite any member already stored under
 * that name.
 */
#include "content.h"

namespace content {

std::vector<Generator>& Registry()
{
    static std::vector<Generator> registry;
    return registry;
}

bool Register(std::vector<std::string> names, GenerateFn generate)
{
    Registry().push_back(Generator{std::move(names), generate});
    return true;
}

bool PutPicture(Members* out, const std::string& name, const datagen::RgbImage& image, std::string* error)
{
    std::vector<uint8_t> bytes = datagen::EncodeBmp(image);
    if (bytes.empty()) {
        *error = name + ": the picture cannot be encoded";
        return false;
    }
    (*out)[name] = std::move(bytes);
    return true;
}

bool PutAlpha(Members* out, const std::string& name, const datagen::GreyImage& alpha, std::string* error)
{
    std::vector<uint8_t> bytes = datagen::EncodeAlphaBmp(alpha);
    if (bytes.empty()) {
        *error = name + ": the alpha picture cannot be encoded";
        return false;
    }
    (*out)[name] = std::move(bytes);
    return true;
}

}  // namespace content
