#include "author.h"

namespace mg {

const std::vector<Authoring>& authorings()
{
    static const std::vector<Authoring> list = {
        {"machine_piece", "machine_piece_positions.txt", authorMachinePiece},
    };
    return list;
}

} // namespace mg
