#pragma once
// Stroke outlines built straight from the centreline, without a union: the
// offset sides of each segment, arcs round the outer side of each turn, the
// crossing of the offsets on the inner side, and the caps. Most tracks, pads
// and rings of a board are such simple figures, and uniting them through the
// offsetter costs many times more. Whatever the result would not be a simple
// polygon (a line that crosses itself, turns back within its own width, or
// rings too small for their pen) is refused, and the caller unites as before.
// Private to geom/.

#include "geom/Clipperfacade.h"
#include "geom/Simplepolygon.h"

namespace geom::detail {

// Douglas-Peucker: drops the points of p that lie within tol of the segment
// their kept neighbours span; the ends stay.
ClipperLib::Path Simplify(const ClipperLib::Path& p, double tol);
// Simplify for a line to be stroked: a closed one (its closing point or points
// dropped) is simplified round through its start as well.
ClipperLib::Path SimplifyLine(const ClipperLib::Path& line, bool closed, double tol);

// Corners per half turn of a round cap or join of half width delta, both in
// Clipper units: the same count the straight segment outlines use.
int HalfTurnSteps(double delta, double arcTol);

// The outline of line stroked with round joins and cap at both ends (for an
// open line), with half width delta in Clipper units, added to out as
// positive polygons (a ring adds its outer contour and, unless filled, its
// inner one reversed). With filled, the closed line's inside counts too, so
// only its outer contour is added. False, with out untouched, when the
// outline would not be simple. The line must come from SimplifyLine within
// arcTol: runs of points in line would leave mitre points further back than
// their short edges reach. lineSimple, when given, says whether line itself
// passed the test for meeting itself, so a caller need not test it again.
bool DirectStroke(const ClipperLib::Path& line, bool closed, bool filled, double delta, int cap,
                  double arcTol, ClipperLib::Paths& out, bool* lineSimple = nullptr);

}  // namespace geom::detail
