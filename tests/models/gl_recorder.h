// Test-only stand-in for the five GL calls a model function may make: each call is
// recorded. Linking a model against it (and not against libGL) makes any other GL
// call fail to link.
#pragma once

#include "check/model_check.h"

#include <vector>

namespace glrec {

std::vector<mg::GlCall>& calls();
// Records one call of draw and returns what it sent.
std::vector<mg::GlCall> record(void (*draw)());

} // namespace glrec
