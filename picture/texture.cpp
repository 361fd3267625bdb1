#include "zel_texture.h"

#include <windows.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <type_traits>

#include "zel_archive.h"

namespace {

// The member's bytes and their length, or null when it cannot be had.
const unsigned char* MemberBytes(zel_cArchive* archive, const char* name, size_t* size)
{
    *size = 0;
    const unsigned char* data = archive->GetMemberData(name);
    if (data == nullptr) return nullptr;
    const zel_sArchiveEntry* entry = archive->GetEntry(name);
    if (entry == nullptr) return nullptr;
    *size = entry->Size;
    return data;
}

}  // namespace

zel_cTexture::~zel_cTexture()
{
    zel_cTexture::Free();
}

void zel_cTexture::Free()
{
    if (m_TextureName != ZEL_NO_TEXTURE) {
        // Without a current context the name went with its context.
        GLuint name = m_TextureName;
        if (wglGetCurrentContext() != nullptr) glDeleteTextures(1, &name);
        m_TextureName = ZEL_NO_TEXTURE;
    }
    zel_cPicture::Free();
}

bool zel_cTexture::Create(uint32_t width, uint32_t height, zel_ePixelFormat format)
{
    const bool created = zel_cPicture::Create(width, height, format);
    if (created) GenName();
    return created;
}

bool zel_cTexture::LoadFromMemory(const void* image, size_t imageSize, const void* alphaImage, size_t alphaSize)
{
    Free();
    const bool decoded = zel_cPicture::LoadFromMemory(image, imageSize, alphaImage, alphaSize);
    const bool uploaded = Upload(alphaImage != nullptr);
    return decoded && uploaded;
}

bool zel_cTexture::LoadFromFile(FILE* file, FILE* alphaFile)
{
    Free();
    // Reaches this class's LoadFromMemory, which uploads a decoded picture;
    // the Upload below then only names an object that got no texture there.
    const bool loaded = zel_cPicture::LoadFromFile(file, alphaFile);
    Upload(alphaFile != nullptr);
    return loaded;
}

bool zel_cTexture::Load(const char* name, const char* alphaName, zel_cArchive* archive)
{
    Free();
    if (archive == nullptr) {
        const bool loaded = LoadFromFileName(name, alphaName);
        Upload(alphaName != nullptr);
        return loaded;
    }

    size_t size = 0;
    const unsigned char* data = MemberBytes(archive, name, &size);
    size_t alphaSize = 0;
    const unsigned char* alpha = nullptr;
    if (alphaName != nullptr && name != nullptr) {
        if (std::strcmp(alphaName, name) == 0) {
            alpha = data;
            alphaSize = size;
        } else {
            alpha = MemberBytes(archive, alphaName, &alphaSize);
        }
    }
    const bool decoded = zel_cPicture::LoadFromMemory(data, size, alpha, alphaSize);
    // The picture holds its own copy of the pixels now.
    if (name != nullptr) archive->ReleaseMemberData(name);
    if (alphaName != nullptr) archive->ReleaseMemberData(alphaName);
    const bool uploaded = Upload(alphaName != nullptr);
    return decoded && uploaded;
}

bool zel_cTexture::Upload(bool hasAlpha)
{
    if (m_TextureName != ZEL_NO_TEXTURE) return false;
    GenName();
    if (m_TextureName == ZEL_NO_TEXTURE) return false;
    if (!hasAlpha && !Convert(PF_RGB24)) return false;
    SendToGL();
    return true;
}

void zel_cTexture::GenName()
{
    // The name is written straight into the field: when OpenGL makes no name
    // the field keeps ZEL_NO_TEXTURE.
    static_assert(std::is_same<GLuint, uint32_t>::value, "texture names are 32-bit");
    if (m_TextureName == ZEL_NO_TEXTURE) glGenTextures(1, &m_TextureName);
    if (m_TextureName != ZEL_NO_TEXTURE) {
        glBindTexture(GL_TEXTURE_2D, m_TextureName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

void zel_cTexture::SendToGL()
{
    if (m_TextureName == ZEL_NO_TEXTURE) return;
    if (m_BytesPerPixel != 3 && m_BytesPerPixel != 4) Convert(PF_RGB24);
    // A picture still in a 16-bit format (its conversion failed) would be read
    // as if it had 3 bytes per pixel: send nothing rather than overrun it.
    if (m_Pixels != nullptr && m_BytesPerPixel != 3 && m_BytesPerPixel != 4) return;

    const GLenum format = m_BytesPerPixel == 4 ? GL_RGBA : GL_RGB;
    const GLsizei width = static_cast<GLsizei>(m_Width);
    const GLsizei height = static_cast<GLsizei>(m_Height);
    glBindTexture(GL_TEXTURE_2D, m_TextureName);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                 m_Pixels);
    gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format), width, height, format, GL_UNSIGNED_BYTE,
                      m_Pixels);
}

void zel_cTexture::Bind()
{
    if (m_TextureName != ZEL_NO_TEXTURE) glBindTexture(GL_TEXTURE_2D, m_TextureName);
}
