/*
 * Implements the recorder behind glGetString, wglGetProcAddress and wglGetCurrentDC. One
 * file-local Driver holds both what a test sets and what the calls record. wglGetProcAddress hands
 * out each WGL string getter only when its has-flag is set; any other name gets a made-up address
 * unless it is listed in missing. Every lookup, failed ones included, is appended to lookups,
 * which TableLookups, TimesAsked and LastResult read back. Reset replaces the whole Driver,
 * settings and records alike.
 */
#include "fake_platform.h"

#include <cstdint>
#include <cstring>

namespace fake {
namespace {

Driver g_driver;

const char* APIENTRY GetterARB(HDC dc)
{
    // Records the device context passed in, so a test can check that it came from wglGetCurrentDC.
    g_driver.getterARBCalls.push_back(dc);
    return g_driver.wglStringARB;
}

const char* APIENTRY GetterEXT()
{
    ++g_driver.getterEXTCalls;
    return g_driver.wglStringEXT;
}

PROC AsProc(void (*function)())
{
    return reinterpret_cast<PROC>(function);
}

}  // namespace

std::vector<std::string> Driver::TableLookups() const
{
    std::vector<std::string> names;
    for (const Lookup& lookup : lookups) {
        // The two getters are filtered out, so a test sees only the table's own lookups.
        if (lookup.name != "wglGetExtensionsStringARB" && lookup.name != "wglGetExtensionsStringEXT")
            names.push_back(lookup.name);
    }
    return names;
}

std::size_t Driver::TimesAsked(const std::string& name) const
{
    std::size_t count = 0;
    for (const Lookup& lookup : lookups)
        count += lookup.name == name;
    return count;
}

PROC Driver::LastResult(const std::string& name) const
{
    // Scans backwards, so the newest of several lookups of a name wins.
    for (auto it = lookups.rbegin(); it != lookups.rend(); ++it) {
        if (it->name == name)
            return it->result;
    }
    return nullptr;
}

HDC CurrentDC()
{
    return reinterpret_cast<HDC>(std::uintptr_t{0xDC});
}

Driver& State()
{
    return g_driver;
}

void Reset()
{
    g_driver = Driver();
}

}  // namespace fake

using fake::g_driver;

extern "C" const GLubyte* APIENTRY glGetString(GLenum name)
{
    g_driver.stringQueries.push_back(name);
    const char* text = nullptr;
    // Any other enum yields null, and so does a string left null by the test.
    if (name == GL_VERSION)
        text = g_driver.version;
    else if (name == GL_EXTENSIONS)
        text = g_driver.extensions;
    return reinterpret_cast<const GLubyte*>(text);
}

PROC WINAPI wglGetProcAddress(LPCSTR name)
{
    PROC result = nullptr;
    const std::string asked = name;
    if (asked == "wglGetExtensionsStringARB") {
        if (g_driver.hasGetterARB)
            result = fake::AsProc(reinterpret_cast<void (*)()>(&fake::GetterARB));
    } else if (asked == "wglGetExtensionsStringEXT") {
        if (g_driver.hasGetterEXT)
            result = fake::AsProc(reinterpret_cast<void (*)()>(&fake::GetterEXT));
    } else if (g_driver.missing.count(asked) == 0) {
        // A distinct, never called address per lookup, so that a test can
        // tell which lookup a variable holds.
        result = reinterpret_cast<PROC>(std::uintptr_t{0x100000} + 16 * (g_driver.lookups.size() + 1));
    }
    // The made-up address depends on the lookup count before this push. With three earlier lookups
    // it is 0x100000 + 16*4 = 0x100040.
    g_driver.lookups.push_back({asked, result});
    return result;
}

HDC WINAPI wglGetCurrentDC()
{
    ++g_driver.currentDCCalls;
    return fake::CurrentDC();
}
