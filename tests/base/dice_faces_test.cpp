/*
 * Checks that FacesOfNumbers accepts exactly three comma-separated single-digit faces from 1 to 6
 * and refuses anything else.
 */
#include "base/dice_faces.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(DiceFaces, FacesOfNumbers) {
    EXPECT_EQ(FacesOfNumbers("1,2,6"), (DiceFaces{1, 2, 6}));
    for (const char* bad : {"", "1,2", "1,2,7", "0,2,3", "1,2,3,", "1;2;3", "12,3,4", "a,b,c"})
        EXPECT_FALSE(FacesOfNumbers(bad)) << bad;
}

}  // namespace
}  // namespace veltra
