#include "author.h"
#include "builders.h"
#include "figure_hair.h"

namespace mg {

const std::vector<Authoring>& authorings()
{
    static const std::vector<Authoring> list = {
        {"machine_piece", "machine_piece_positions.txt", authorMachinePiece},
        {"figure_eyes", "figure_eyes_shape.txt", authorFigureEyes},
        {"figure_garment", "figure_garment_cage.txt", authorFigureGarment},
        {"figure_hair", kHairShapeFile, authorFigureHair},
        {"figure_skin", "figure_skin_openings.txt", authorFigureSkin},
    };
    return list;
}

} // namespace mg
