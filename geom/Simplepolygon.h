#pragma once
// Whether polygons of Clipper's integer points are simple, for geometry that
// already lives in Clipper's units (stroke outlines here, regions read from
// fab files).

#include <polyclipping/clipper.hpp>

namespace geom {

// No two edges of these polygons meet, except consecutive edges of one
// polygon at their shared corner (and those do not fold back on each other);
// touching counts as meeting. An open chain has no edge from its last corner
// back to its first. Exact: coordinates may reach Clipper's full range.
bool EdgesMeetOnlyAtCorners(const ClipperLib::Paths& polys, bool closed);

}  // namespace geom
