// The racing-line marker of the test circuit: a flat arrow 40 wide and 120
// long pointing along +z, 8 above the ground, in one colour.
#include "tools/datagen/circuit_world.h"

std::string RacingLineMarkerShape() {
    // Seen from above the points run clockwise: the tail's left corner, up the
    // left side to the tip and back down the right.
    return "RACELINE\n5\n-20,8,0\n20,8,0\n20,8,80\n0,8,120\n-20,8,80\n1\n5\npost0\npost0\n0,4,3,2,1\n";
}
