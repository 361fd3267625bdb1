// The expectation table: one row per model of model_list.h, each in check/table/<stem>.cpp.
#include "model_check.h"

namespace mg {

#define MO_MODEL(name, stem) ModelExpect expect##name();
#include "../model_list.h"
#undef MO_MODEL

const std::vector<ModelExpect>& modelTable()
{
    static const std::vector<ModelExpect> table = {
#define MO_MODEL(name, stem) expect##name(),
#include "../model_list.h"
#undef MO_MODEL
    };
    return table;
}

} // namespace mg
