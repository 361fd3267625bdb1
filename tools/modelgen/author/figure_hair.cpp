// The hair's authoring: the draft its cage and pins give, then a solve on the positions
// themselves, written to data/figure_hair_shape.txt.
#include "author.h"
#include "authored.h"
#include "figure_hair.h"

namespace mg {

std::string authorFigureHair(const std::string& dataDir)
{
    const HairSurface s = hairSurface(dataDir);
    const HairDraft draft = hairDraft(dataDir);
    std::string text = "# Figure hair: the shaped positions, written by `modelgen_author figure_hair` from\n"
                       "# figure_hair.txt. The build reads the cage's heights and depths and the positions from\n"
                       "# here, and the cage's faces from figure_hair.txt.\n"
                       "#\n";
    text += madeFromLine(dataDir, "figure_hair.txt");
    return text + hairShapeText(s, draft.cage, draft.pos);
}

} // namespace mg
