/*
 * Flattens a drawing tree into a list of visible leaves and adds those on the archive's layer to
 * the archive one by one. WriteGerberObjects sets the polarity for each such leaf, then the
 * visitor picks the WriteGerber overload by the object's type, which checks the layer, then
 * whether the object can be plotted, and adds it last. The archive is the state they share: it
 * holds the layer, the polarity in force, the name of the current object and the refusals. A
 * refused object therefore does not stop the walk.
 */
#include "gerber/Gerbervisitor.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <cstdio>
#include <string>
#include <vector>

#include "geom/Units.h"
#include "gerber/Gerber_oarchive.h"
#include "gerber/Gerberexport.h"
#include "model/Vemocontainer.h"
#include "model/Vemoellipse.h"
#include "model/Vemolayer.h"
#include "model/Vemopath.h"
#include "model/Vemorectangle.h"
#include "model/Vemostring.h"
#include "model/Vemosurface.h"

namespace {

// An object without a layer matches no archive, even one whose own layer is null.
bool OnArchiveLayer(const TVemoObject& object, const TGerber_oarchive& archive) {
    const TVemoLayerPtr layer = object.GetLayer();
    return layer && layer == archive.GetLayer();
}

// The widest pen a document may plot with, as for the export's own widths.
constexpr float kMaxPenWidth = float(units::FromMm(kMaxPenWidthMm));

// Whatever is not tagged as one of the three shapes is called a text, so pass nothing but the four
// kinds that are plotted.
std::string Describe(const TVemoInstance& object) {
    const std::string_view tag = object.GetTag();
    const char* kind = tag == "PATH"   ? "path"
                       : tag == "RECT" ? "rectangle"
                       : tag == "ELPS" ? "ellipse"
                                       : "text";
    const TVemoLayerPtr layer = object.GetLayer();
    return std::string(kind) + " \"" + object.GetName() + "\" on layer \"" + (layer ? layer->GetName() : "") +
           "\"";
}

// Names the object to the archive; false, with the object refused, when it
// cannot be plotted: a pen width that is not a number or wider than 100 mm
// (an aperture no plotter has, and numbers the file format cannot hold), or
// geometry out of the reach of outlines.
bool Plottable(const TVemoInstance& object, TGerber_oarchive& archive, bool ownWidth) {
    archive.SetCurrentObject(Describe(object));
    const float width = object.GetSurface()->GetWidth();
    // This test must come before the limit below: a NaN compares false with everything and would
    // pass as narrow enough. Infinity is caught here too.
    if (ownWidth && !std::isfinite(width)) {
        archive.Refuse(archive.CurrentObject(), "its pen width is not a finite number");
        return false;
    }
    if (ownWidth && width > kMaxPenWidth) {
        char mm[64];
        std::snprintf(mm, sizeof mm, "%.6g", units::ToMm(width));
        archive.Refuse(archive.CurrentObject(),
                       std::string("its pen width of ") + mm + " mm is more than 100 mm");
        return false;
    }
    if (object.IsBeyondReach()) {
        archive.Refuse(archive.CurrentObject(),
                       "it reaches more than 100 m from the origin, or is not finite");
        return false;
    }
    return true;
}

// The bounds go over unplaced, with the placement beside them; mapping them here as well would
// apply it twice.
int WriteShape(const TVemoShape& shape, TGerber_oarchive& archive, bool ellipse) {
    if (!OnArchiveLayer(shape, archive) || !Plottable(shape, archive, true)) return -1;
    const TVemoSurface& style = *shape.GetSurface();
    if (ellipse)
        archive.AddEllipse(style, shape.GetLocalBounds(), shape.GetPlacement());
    else
        archive.AddRect(style, shape.GetLocalBounds(), shape.GetPlacement());
    return 0;
}

}  // namespace

GraphicsPath DrawnCurve(const TVemoPath& path) {
    GraphicsPath figure;
    const TRingVector<PointF>& points = path.GetPoints();
    if (points.size() < 4) return figure;
    std::vector<PointF> curve(points.begin(), points.end());
    // The points run anchor, handle, handle, with the last two handles leading back to the start.
    // Six points become seven when closed, which is two Bezier segments, and four when open, which
    // is one.
    if (path.IsClosed())
        curve.push_back(points[0]);
    else
        curve.resize(curve.size() - 2);
    figure.AddBeziers(curve.data(), curve.size());
    return figure;
}

// Asks with the same style, curve and closed flag that WriteGerber passes to AddPath; keep the two
// alike. The size and centre that come back are dropped.
bool IsLand(const TVemoPath& path) {
    float w = 0, h = 0;
    PointF centre;
    // The stand-in width does not decide whether it is a land.
    return TGerber_oarchive::LandOf(*path.GetSurface(), DrawnCurve(path), path.IsClosed(), 0.3, w, h,
                                    centre) != 0;
}

int WriteGerber(const TVemoPath& path, TGerber_oarchive& archive) {
    if (!OnArchiveLayer(path, archive) || !Plottable(path, archive, true)) return -1;
    // Comes after Plottable, so a path too short to draw is still refused for a bad pen width.
    if (path.GetPoints().size() < 4) return -1;
    archive.AddPath(*path.GetSurface(), DrawnCurve(path), path.IsClosed());
    return 0;
}

int WriteGerber(const TVemoRect& rect, TGerber_oarchive& archive) {
    return WriteShape(rect, archive, false);
}

int WriteGerber(const TVemoEllipse& ellipse, TGerber_oarchive& archive) {
    return WriteShape(ellipse, archive, true);
}

// The text's own pen width is left unchecked because it is never used; its reach still counts.
int WriteGerber(const TVemoString& text, TGerber_oarchive& archive) {
    // A text is drawn with the archive's text width, not its own.
    if (!OnArchiveLayer(text, archive) || !Plottable(text, archive, false)) return -1;
    const TVemoSurface style(static_cast<float>(units::FromMm(archive.textPenWidth)), true, false);
    archive.AddPath(style, text.GetOutline());
    return 0;
}

// The return values are dropped, since refusals are already recorded in the archive. An object of
// none of these four kinds adds nothing.
void TGerberVisitor::Visit(TVemoObject* object) {
    if (const auto* path = dynamic_cast<const TVemoPath*>(object))
        WriteGerber(*path, archive_);
    else if (const auto* rect = dynamic_cast<const TVemoRect*>(object))
        WriteGerber(*rect, archive_);
    else if (const auto* ellipse = dynamic_cast<const TVemoEllipse*>(object))
        WriteGerber(*ellipse, archive_);
    else if (const auto* text = dynamic_cast<const TVemoString*>(object))
        WriteGerber(*text, archive_);
}

namespace {

// The visible leaves under root, each container's children in child order or
// in its painting order. A walk with its own stack: no tree can make it run
// out of the thread's.
std::vector<TVemoObject*> Leaves(TVemoObject& root, bool painting) {
    std::vector<TVemoObject*> leaves;
    std::vector<TVemoObject*> pending{&root};
    while (!pending.empty()) {
        TVemoObject* object = pending.back();
        pending.pop_back();
        // Dropping a hidden container before its children are pushed leaves out everything inside
        // it, whatever their own flags say.
        if (!object->IsVisible()) continue;
        if (const auto* container = dynamic_cast<const TVemoContainer*>(object)) {
            if (painting) {
                const std::deque<TVemoObject*>& order = container->GetDrawOrder();
                // Pushed backwards because the stack gives back the last one first: for A, B, C it
                // receives C, B, A and A is popped first. The child loop below counts down for the
                // same reason.
                pending.insert(pending.end(), order.rbegin(), order.rend());
            } else {
                for (int i = container->GetChildCount() - 1; i >= 0; --i)
                    pending.push_back(container->GetChild(i));
            }
        } else {
            leaves.push_back(object);
        }
    }
    return leaves;
}

}  // namespace

std::vector<TVemoObject*> VisibleLeaves(TVemoObject& root) {
    return Leaves(root, false);
}

std::vector<TVemoObject*> PaintedLeaves(TVemoObject& root) {
    return Leaves(root, true);
}

bool PlotsClear(const TVemoObject& object) {
    const TVemoSurface* surface = object.GetSurface();
    return surface && surface->GetCutOut();
}

// Without a clear object on the layer, the list comes back as given, other layers' objects
// included, so callers must still check the layer. Otherwise the result is gathered afresh from
// root: a shortened list is not respected, and just this layer's leaves are returned. A null layer
// matches nothing and gives the list back.
std::vector<TVemoObject*> PlotOrder(TVemoObject& root, const TVemoLayerPtr& layer,
                                    const std::vector<TVemoObject*>& objects) {
    const auto onLayer = [&](const TVemoObject* object) { return layer && object->GetLayer() == layer; };
    if (std::none_of(objects.begin(), objects.end(),
                     [&](const TVemoObject* object) { return onLayer(object) && PlotsClear(*object); }))
        return objects;
    std::vector<TVemoObject*> painted = PaintedLeaves(root);
    std::erase_if(painted, [&](const TVemoObject* object) { return !onLayer(object); });
    return painted;
}

// Keeps document order even when objects plot clear; where painting order matters, hand the result
// of PlotOrder to WriteGerberObjects instead.
void WriteGerberTree(TVemoObject& root, TGerber_oarchive& archive) {
    WriteGerberObjects(VisibleLeaves(root), archive);
}

void WriteGerberObjects(const std::vector<TVemoObject*>& objects, TGerber_oarchive& archive) {
    TGerberVisitor visitor(archive);
    for (TVemoObject* object : objects) {
        // The polarity must be in force before the object is added. Objects of other layers add
        // nothing, so they must not switch it either.
        if (OnArchiveLayer(*object, archive)) archive.SetClear(PlotsClear(*object));
        visitor.Visit(object);
    }
}
