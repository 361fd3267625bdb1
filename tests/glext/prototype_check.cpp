// Compile-time check: each pointer type of the table whose entry point has a
// published GL prototype matches that prototype exactly. The GL headers'
// declarations are only looked at here, never called or linked.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "zel_glext.h"

#include <type_traits>

namespace {

#define CHECK_GL(result, name, params) \
    static_assert(std::is_same_v<glext::PFN_##name, decltype(&::name)>, #name " differs from its published prototype");
#define CHECK_WGL(result, name, params)
#define CHECK_OWN(result, name, params) \
    static_assert(std::is_pointer_v<glext::PFN_##name>, #name);
#define CHECK_ENTRY(kind, result, name, params) CHECK_##kind(result, name, params)
GLEXT_FOR_EACH_ENTRY(CHECK_ENTRY)

static_assert(std::is_same_v<glext_half, GLhalfNV>, "16-bit float type");

}  // namespace
