#pragma once
// Recorders that stand in for glGetString, wglGetProcAddress and
// wglGetCurrentDC in the loader's tests: they serve the strings a test sets
// and write down every name asked for.
#include <windows.h>

#include <GL/gl.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace fake {

struct Lookup {
    std::string name;
    PROC result;
};

struct Driver {
    // What glGetString gives; null stands for a missing string.
    const char* version = "1.1.0";
    const char* extensions = "";
    // Whether the two WGL string getters resolve, and what each returns.
    bool hasGetterARB = false;
    bool hasGetterEXT = false;
    const char* wglStringARB = "";
    const char* wglStringEXT = "";
    // Names that do not resolve; every other name gets an address of its own.
    std::set<std::string> missing;

    // Records.
    std::vector<Lookup> lookups;
    std::vector<GLenum> stringQueries;
    std::vector<HDC> getterARBCalls;
    int getterEXTCalls = 0;
    int currentDCCalls = 0;

    // Names asked for, in order, without the two string getters.
    std::vector<std::string> TableLookups() const;
    // How often the name was asked for.
    std::size_t TimesAsked(const std::string& name) const;
    // What the last lookup of the name returned (null when never asked).
    PROC LastResult(const std::string& name) const;
};

// The device context that wglGetCurrentDC hands out.
HDC CurrentDC();

// The recorder's state; Reset() starts a fresh driver.
Driver& State();
void Reset();

}  // namespace fake
