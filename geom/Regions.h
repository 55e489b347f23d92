#pragma once
// The area of a path as plotters and fabs want it: closed contours of straight
// edges, outer contours and holes told apart, in an order that draws the area
// with dark and clear polarity and never clears anything outside it.

#include <vector>

#include "geom/Graphicspath.h"

namespace geom {

struct Contour {
    std::vector<PointF> points;  // not repeating the first point at the end
    bool hole = false;
    int depth =
        0;  // 0 for the outermost contours and their holes, 1 for islands in them and their holes, ...
};

// The union of the path's figures under the nonzero rule, flattened within
// flatness. Every outer contour comes before the holes it holds, and every hole
// before the outer contours (islands) inside it; so drawing the outer contours
// dark and the holes clear, in this order, paints exactly the area.
std::vector<Contour> UnionContours(const GraphicsPath& path, float flatness);

// The same area as outer contours only: each hole is joined into the outer
// contour around it by a cut, an edge out and the same edge back, that
// crosses no other edge. Islands stay contours of their own. Such contours
// draw their area in one polarity, so they clear nothing beneath their holes.
// contours as UnionContours gives them; every result has hole false.
std::vector<Contour> JoinHoles(const std::vector<Contour>& contours);

}  // namespace geom
