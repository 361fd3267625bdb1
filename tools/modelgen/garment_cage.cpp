#include "garment_cage.h"

namespace mg {

// The 78 cage faces in emission order, each counter-clockwise seen from outside.
std::vector<std::array<GarmentCagePoint, 4>> garmentCageFaces()
{
    std::vector<std::array<GarmentCagePoint, 4>> f;
    f.push_back({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
    f.push_back({{{1, 1, 9}, {1, 0, 9}, {0, 0, 9}, {0, 1, 9}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{1, 1, k}, {1, 0, k}, {1, 0, k + 1}, {1, 1, k + 1}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{0, 3, k}, {1, 3, k}, {1, 3, k + 1}, {0, 3, k + 1}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{0, 0, k}, {0, 1, k}, {0, 1, k + 1}, {0, 0, k + 1}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{1, 0, k}, {0, 0, k}, {0, 0, k + 1}, {1, 0, k + 1}}});
    f.push_back({{{0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}});
    f.push_back({{{1, 1, 9}, {0, 1, 9}, {0, 2, 9}, {1, 2, 9}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{1, 1, k}, {1, 1, k + 1}, {1, 2, k + 1}, {1, 2, k}}});
    for (int k = 0; k < 9; ++k)
        f.push_back({{{0, 1, k + 1}, {0, 1, k}, {0, 2, k}, {0, 2, k + 1}}});
    f.push_back({{{0, 2, 0}, {1, 2, 0}, {1, 3, 0}, {0, 3, 0}}});
    for (int k = 0; k < 9; ++k) {
        f.push_back({{{0, 2, k + 1}, {0, 2, k}, {0, 3, k}, {0, 3, k + 1}}});
        if (k < 8)
            f.push_back({{{1, 2, k}, {1, 2, k + 1}, {1, 3, k + 1}, {1, 3, k}}});
    }
    f.push_back({{{1, 2, 9}, {0, 2, 9}, {0, 3, 9}, {1, 3, 9}}});
    f.push_back({{{1, 2, 8}, {1, 2, 9}, {1, 3, 9}, {1, 3, 8}}});
    return f;
}

}  // namespace mg
