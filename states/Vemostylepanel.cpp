/*
 * Holds the line and fill style that new objects take and shows or edits the styles of the objects
 * handed to it. While the shown list is empty, readers and setters work on the current style;
 * otherwise readers answer from the first shown style, unless a bit in the mixed mask says the
 * shown styles differ in that attribute. Setters then go through Apply, which edits the shown
 * surfaces in place and commits one step for the lot. Replacing or clearing the list first passes
 * a lone object's style to the current one, so drawing continues in the style last looked at.
 */
#include "states/Vemostylepanel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include "geom/Units.h"
#include "model/Vemocontainer.h"
#include "model/Vemodocument.h"
#include "model/Vemoobject.h"
#include "model/Vemopart.h"
#include "states/Vemoeditstep.h"
#include "states/Vemoeventcontext.h"

std::string ShortestDecimal(double value) {
    if (!std::isfinite(value)) return "";
    // Seven digits: the lengths come from single-precision coordinates, whose
    // further digits are noise ("1.27", not "1.2699999809265137").
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    std::string text(buf, res.ptr);
    // Negative zero prints as "-0"; tiny negative values do not end up here, because the general
    // format gives them an exponent instead of rounding them to zero.
    if (text == "-0") text = "0";
    return text;
}

TVemoStylePanel::TVemoStylePanel(TVemoEventContext& context)
    : context_(context), current_(7.5f, false, false) {}

std::vector<TVemoObject*> TVemoStylePanel::ShownObjects() const {
    std::vector<TVemoObject*> objects;
    for (const TShown& s : shown_) objects.push_back(s.object);
    return objects;
}

void TVemoStylePanel::DropGone() {
    if (shown_.empty()) return;
    // Whoever removes objects should clear the panel first; one that forgot
    // must not leave the panel writing into freed objects.
    // The panel shows a few objects and the board may hold a hundred thousand:
    // each object of the tree is looked up among the shown ones, sorted, with
    // nothing allocated per object (this runs on every change of selection).
    std::vector<const TVemoObject*> shown;
    shown.reserve(shown_.size());
    for (const TShown& s : shown_) shown.push_back(s.object);
    std::sort(shown.begin(), shown.end(), std::less<>());
    std::vector<char> alive(shown.size(), 0);
    // Gives the index in the sorted list, or -1 for an object that is not shown. Only addresses
    // are compared, so a pointer to a freed object is never followed.
    const auto find = [&shown](const TVemoObject* object) {
        const auto at = std::lower_bound(shown.begin(), shown.end(), object, std::less<>());
        return at != shown.end() && *at == object ? at - shown.begin() : -1;
    };
    ForEachObject(context_.RootObject(), false, [&](const TVemoObject& o) {
        if (const auto at = find(&o); at >= 0) alive[std::size_t(at)] = 1;
    });
    // The lookup cannot give -1 here, since the sorted list was built from these same entries. The
    // survivors keep their order, which matters because the first one is the reference for the
    // readers.
    std::erase_if(shown_, [&](const TShown& s) { return alive[std::size_t(find(s.object))] == 0; });
}

// Removed objects have to go first, or the style copied here could belong to a freed one. With
// several shown there is no single style to take over, so the current one stays.
void TVemoStylePanel::TakeOverSingle() {
    DropGone();
    if (shown_.size() == 1) current_.Assign(*shown_.front().style);
    mixed_ = 0;
    shown_.clear();
}

// A null object, or one without a surface, leaves the list empty, and the panel then stands for
// the current style.
void TVemoStylePanel::ShowStyle(TVemoObject* object) {
    TakeOverSingle();
    if (object)
        if (TVemoSurface* style = object->GetSurface()) shown_.push_back({object, style});
    Changed();
}

void TVemoStylePanel::ShowStyles(const std::vector<TVemoObject*>& objects) {
    TakeOverSingle();
    for (TVemoObject* object : objects) {
        TVemoSurface* style = object ? object->GetSurface() : nullptr;
        if (!style) continue;
        // Comparing with the first style is enough: styles that all agree with it agree with each
        // other. Widths 1, 1 and 2 set the width bit at the third object.
        if (!shown_.empty()) mixed_ |= shown_.front().style->CompareTo(*style);
        shown_.push_back({object, style});
    }
    Changed();
}

// To be called before the shown objects are removed, while a lone object's style can still be
// read.
void TVemoStylePanel::ClearStyles() {
    TakeOverSingle();
    Changed();
}

void TVemoStylePanel::Changed() {
    context_.Ui().ShowSelectionStyle();
}

std::string TVemoStylePanel::WidthText() const {
    if (!shown_.empty() && (mixed_ & TVemoSurface::DiffWidth)) return "";
    const TVemoSurface& f = shown_.empty() ? current_ : *shown_.front().style;
    return ShortestDecimal(units::ToMm(f.GetWidth()));
}

std::optional<bool> TVemoStylePanel::Fill() const {
    if (shown_.empty()) return current_.GetFill();
    if (mixed_ & TVemoSurface::DiffFill) return std::nullopt;
    return shown_.front().style->GetFill();
}

std::optional<bool> TVemoStylePanel::CutOut() const {
    if (shown_.empty()) return current_.GetCutOut();
    if (mixed_ & TVemoSurface::DiffCutOut) return std::nullopt;
    return shown_.front().style->GetCutOut();
}

int TVemoStylePanel::Join() const {
    if (!shown_.empty() && (mixed_ & TVemoSurface::DiffJoin)) return 0;
    const TVemoSurface& f = shown_.empty() ? current_ : *shown_.front().style;
    return f.GetJoin() == 1 ? 1 : 2;
}

int TVemoStylePanel::Dash() const {
    if (!shown_.empty() && (mixed_ & TVemoSurface::DiffDash)) return 0;
    const TVemoSurface& f = shown_.empty() ? current_ : *shown_.front().style;
    // A stored dash outside 0 to 4 is reported as -1.
    return f.GetDash() >= 0 && f.GetDash() <= 4 ? f.GetDash() : -1;
}

// Runs the edit on the shown surfaces and returns whether one of them really changed; if none did,
// the step is dismissed and nothing is redrawn. Pass refresh as false when the caller still has to
// correct the mixed mask or must leave the display alone.
template <class Edit>
bool TVemoStylePanel::Apply(Edit edit, bool refresh) {
    DropGone();
    // Through the context: while a path is being drawn, its style change is
    // one of the path's own steps, which finishing the path replaces.
    TEditStep step(context_, TStepKind::Root);
    bool changed = false;
    for (const TShown& s : shown_) {
        const TVemoSurface before = *s.style;
        edit(*s.style);
        // The cap is checked separately, so an edit that alters nothing but the cap still counts
        // as a change.
        if (before.CompareTo(*s.style) != 0 || before.GetCap() != s.style->GetCap()) changed = true;
    }
    if (!changed) {
        step.Dismiss();
    } else {
        context_.RootObject().Rebuild();
        context_.Invalidate();
        step.Commit();
    }
    if (refresh) Changed();
    return changed;
}

bool TVemoStylePanel::SetCutOut(bool on) {
    if (shown_.empty()) {
        current_.SetCutOut(on);
        Changed();
        return false;
    }
    // All shown styles are about to get the same value, so the bit is cleared before Apply
    // notifies the UI.
    mixed_ &= ~TVemoSurface::DiffCutOut;
    return Apply([on](TVemoSurface& s) { s.SetCutOut(on); });
}

bool TVemoStylePanel::SetFill(bool on) {
    if (shown_.empty()) {
        current_.SetFill(on);
        Changed();
        return false;
    }
    mixed_ &= ~TVemoSurface::DiffFill;
    // Clearing fill may raise a width below 1.0: the widths may now differ.
    const bool result = Apply([on](TVemoSurface& s) { s.SetFill(on); }, false);
    // An empty list is harmless, as the first entry is read only inside the loop.
    for (const TShown& s : shown_)
        if (s.style->GetWidth() != shown_.front().style->GetWidth()) mixed_ |= TVemoSurface::DiffWidth;
    Changed();
    return result;
}

bool TVemoStylePanel::SetBevel() {
    const auto edit = [](TVemoSurface& s) {
        s.SetJoin(1);
        s.SetCap(1);
    };
    if (shown_.empty()) {
        edit(current_);
        Changed();
        return false;
    }
    mixed_ &= ~TVemoSurface::DiffJoin;
    return Apply(edit);
}

bool TVemoStylePanel::SetRound() {
    const auto edit = [](TVemoSurface& s) {
        s.SetJoin(2);
        s.SetCap(2);
    };
    if (shown_.empty()) {
        edit(current_);
        Changed();
        return false;
    }
    mixed_ &= ~TVemoSurface::DiffJoin;
    return Apply(edit);
}

bool TVemoStylePanel::SetDash(int dash) {
    if (dash < 0 || dash > 4) return false;
    if (shown_.empty()) {
        current_.SetDash(dash);
        Changed();
        return false;
    }
    mixed_ &= ~TVemoSurface::DiffDash;
    return Apply([dash](TVemoSurface& s) { s.SetDash(dash); });
}

bool TVemoStylePanel::TypeWidth(double millimetres) {
    const double w = units::FromMm(millimetres);
    // Written as a negated range test so that NaN is refused too.
    if (!(w >= 0.0 && w < kWidthLimit)) return false;
    if (shown_.empty()) {
        current_.SetWidth(float(w));
        return false;
    }
    mixed_ &= ~TVemoSurface::DiffWidth;
    // The field being typed in is left as the user has it.
    const bool result = Apply(
        [w](TVemoSurface& s) {
            // A width of 0 is taken only by filled styles. With a filled object and an unfilled
            // one of width 2, typing 0 gives widths 0 and 2, and the loop below sets the width bit
            // again.
            if (w > 0.0 || s.GetFill()) s.SetWidth(float(w));
        },
        false);
    // A 0 that reached only the filled styles leaves the widths different.
    for (const TShown& s : shown_)
        if (s.style->GetWidth() != shown_.front().style->GetWidth()) mixed_ |= TVemoSurface::DiffWidth;
    return result;
}

bool TVemoStylePanel::ChooseWidth(double millimetres) {
    const double w = units::FromMm(millimetres);
    if (!(w >= 0.0 && w < kWidthLimit)) return false;
    if (shown_.empty()) {
        current_.SetWidth(float(w));
        Changed();
        return false;
    }
    mixed_ &= ~TVemoSurface::DiffWidth;
    // Unlike a typed width, a chosen one also becomes the width for new objects while objects are
    // shown. With several shown it outlasts them, because only a lone object's style is taken
    // over.
    current_.SetWidth(float(w));
    const bool result = Apply([w](TVemoSurface& s) {
        if (w > 0.0 || s.GetFill()) s.SetWidth(float(w));
    });
    for (const TShown& s : shown_)
        if (s.style->GetWidth() != shown_.front().style->GetWidth()) mixed_ |= TVemoSurface::DiffWidth;
    return result;
}
