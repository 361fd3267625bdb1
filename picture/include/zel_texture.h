#pragma once
// A picture together with the OpenGL texture object made from it. Loading
// decodes the BMP (and merges its alpha companion), creates the texture with
// linear filtering and sends the pixels with a full set of mipmap levels. The
// picture's top row is at texture coordinate t = 0. The pixels stay in the
// object after the upload.
#include <cstdint>

#include "zel_picture.h"

class zel_cArchive;

// Texture name of an object that has none (0 is a name like any other here).
constexpr uint32_t ZEL_NO_TEXTURE = 0xFFFFFFFFu;

class zel_cTexture : public zel_cPicture {
public:
    zel_cTexture() = default;

    // Virtual slots after the picture's: the destructor, Free, Create,
    // LoadFromMemory, LoadFromFile, the inherited LoadFromFileName, then Load.
    ~zel_cTexture() override;
    void Free() override;
    bool Create(uint32_t width, uint32_t height, zel_ePixelFormat format) override;
    bool LoadFromMemory(const void* image, size_t imageSize, const void* alphaImage, size_t alphaSize) override;
    bool LoadFromFile(FILE* file, FILE* alphaFile) override;
    // Loads the archive members name and alphaName (alphaName may be null);
    // without an archive the two names are file names.
    virtual bool Load(const char* name, const char* alphaName, zel_cArchive* archive);

    bool Upload(bool hasAlpha);
    void GenName();
    void SendToGL();
    void Bind();

protected:
    uint32_t m_TextureName = ZEL_NO_TEXTURE;
};
