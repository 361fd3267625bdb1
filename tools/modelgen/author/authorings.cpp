#include "author.h"
#include "builders.h"

namespace mg {

const std::vector<Authoring>& authorings()
{
    static const std::vector<Authoring> list = {
        {"machine_piece", "machine_piece_positions.txt", authorMachinePiece},
        {"figure_eyes", "figure_eyes_shape.txt", authorFigureEyes},
    };
    return list;
}

} // namespace mg
