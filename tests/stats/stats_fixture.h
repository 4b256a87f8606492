// Small hand-made histories the statistics tests read.
#pragma once

#include <string>
#include <vector>

#include "stats/dice_items.h"

namespace veltra::test {

// Draws from faces, oldest first, with periods "001", "002", … and days given by
// the caller (or none).
inline std::vector<DiceDraw> DrawsOf(const std::vector<DiceFaces>& faces) {
    std::vector<DiceDraw> draws;
    for (size_t i = 0; i < faces.size(); ++i) {
        DiceDraw d;
        const std::string serial = std::to_string(i + 1);
        d.period = std::string(3 - std::min<size_t>(3, serial.size()), '0') + serial;
        d.faces = faces[i];
        draws.push_back(d);
    }
    return draws;
}

// A dozen draws worked through by hand (sum, 大/小, 单/双, form):
//  1: 1,1,1  3 小单 三同号      7: 1,1,2  4 小双 二同号
//  2: 1,2,3  6 小双 三连号      8: 6,6,6 18 大双 三同号
//  3: 6,6,5 17 大单 二同号      9: 2,5,1  8 小双 三不同号
//  4: 2,4,6 12 大双 三不同号   10: 3,4,5 12 大双 三连号
//  5: 3,3,4 10 小双 二同号     11: 1,6,3 10 小双 三不同号
//  6: 4,5,6 15 大单 三连号     12: 2,2,5  9 小单 二同号
inline std::vector<DiceDraw> DozenDraws() {
    return DrawsOf({{1, 1, 1},
                    {1, 2, 3},
                    {6, 6, 5},
                    {2, 4, 6},
                    {3, 3, 4},
                    {4, 5, 6},
                    {1, 1, 2},
                    {6, 6, 6},
                    {2, 5, 1},
                    {3, 4, 5},
                    {1, 6, 3},
                    {2, 2, 5}});
}

}  // namespace veltra::test
