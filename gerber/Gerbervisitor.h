#pragma once
// How each kind of drawing object adds itself to a layer's photoplot archive.
// Objects on another layer add nothing; containers pass the archive to their
// children in child order.

#include <vector>

#include "model/Vemoobjectvisitor.h"
#include "model/Vemotypes.h"

class TGerber_oarchive;
class TVemoObject;
class TVemoPath;
class TVemoRect;
class TVemoEllipse;
class TVemoString;

// Each returns 0 when the object added an item, -1 when it added nothing.
// A path needs at least one segment; a text is outlined and hatched with the
// archive's text width.
int WriteGerber(const TVemoPath& path, TGerber_oarchive& archive);
// The curve as drawn: a closed path returns to its first point; an open one
// ends before the handles of its closing segment. Empty for fewer than 4 points.
GraphicsPath DrawnCurve(const TVemoPath& path);
// A path the archive flashes as one land (see TGerber_oarchive::LandOf).
bool IsLand(const TVemoPath& path);
int WriteGerber(const TVemoRect& rect, TGerber_oarchive& archive);
int WriteGerber(const TVemoEllipse& ellipse, TGerber_oarchive& archive);
int WriteGerber(const TVemoString& text, TGerber_oarchive& archive);

// Dispatches every leaf object it visits to the matching WriteGerber above.
class TGerberVisitor : public TVemoObjectVisitor {
public:
    explicit TGerberVisitor(TGerber_oarchive& archive) : archive_(archive) {}

    void Visit(TVemoObject* object) override;
    // Nothing is collected.
    void Clear() override {}
    void ForEachDeep(TVemoObjectVisitor&) override {}
    void ForEachShallow(TVemoObjectVisitor&) override {}

private:
    TGerber_oarchive& archive_;
};

// The leaf objects under root that are drawn, in document order: objects
// hidden by their own flag, and everything inside a hidden group, are left out.
std::vector<TVemoObject*> VisibleLeaves(TVemoObject& root);
// The same leaves in painting order: each container's ordinary children in
// reverse child order, then its cut-out children.
std::vector<TVemoObject*> PaintedLeaves(TVemoObject& root);
// Whether the object is plotted clear: its own style cuts out, so on the
// screen and the film it erases what was painted before it. (The objects of
// a cut-out layer erase other layers; in their own layer's file they are
// what the file shows.)
bool PlotsClear(const TVemoObject& object);
// The order to plot objects (leaves in document order) of layer in: as they
// are, or, when one of those on layer plots clear, the leaves of layer in
// painting order, since a clear object erases exactly what was painted
// before it.
std::vector<TVemoObject*> PlotOrder(TVemoObject& root, const TVemoLayerPtr& layer,
                                    const std::vector<TVemoObject*>& objects);
// Every visible object of the tree under root, in document order.
void WriteGerberTree(TVemoObject& root, TGerber_oarchive& archive);
// The objects given (leaves, as VisibleLeaves gives them), in order, each
// clear or dark as PlotsClear says.
void WriteGerberObjects(const std::vector<TVemoObject*>& objects, TGerber_oarchive& archive);
