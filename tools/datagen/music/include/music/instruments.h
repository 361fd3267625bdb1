#pragma once
// The instruments of the show's music, synthesised from code: drums and
// effects, basses, plucks, pads, leads, keys. The song file names them by
// recipe; each recipe gives an XM instrument (multi-sampled across the keyboard
// where the sound changes with pitch) with its envelope, default volume and
// panning. The same recipe always gives the same bytes.
#include <string>
#include <vector>

#include "xm/xm_writer.h"

namespace music {

// The recipe names, in a fixed order.
std::vector<std::string> InstrumentRecipes();

// Makes the instrument of `recipe`; false with a message for an unknown name.
bool MakeInstrument(const std::string& recipe, xm::Instrument* out, std::string* error);

}  // namespace music
