#pragma once
// Conversion of a looked-up address to the entry point's own pointer type.
#include <windows.h>

// Through void (*)(), the generic function pointer type, so that the
// compiler does not take the change of signature for a mistake.
template <typename Entry>
Entry glext_EntryCast(PROC address)
{
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(address));
}
