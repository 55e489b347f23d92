#include "model/Vemofont.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Glyphs are shaped at this pixel size and scaled down to the em size, so that
// small texts keep the full precision of the outlines.
constexpr double kReferenceSize = 1024.0;

// Names are compared byte for byte with the UTF-8 family name, so full-width spellings need
// entries of their own.
struct Substitute {
    const char* name;
    const char* family;
};

// Families of Japanese Windows documents and the faces that stand in for them.
constexpr Substitute kSubstitutes[] = {
    {"MS UI Gothic", "IPAPGothic"},
    {"MS Gothic", "IPAGothic"},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
     "IPAGothic"},  // ＭＳ ゴシック
    {"MS PGothic", "IPAPGothic"},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
     "IPAPGothic"},  // ＭＳ Ｐゴシック
    {"MS Mincho", "IPAMincho"},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D", "IPAMincho"},  // ＭＳ 明朝
    {"MS PMincho", "IPAPMincho"},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D", "IPAPMincho"},  // ＭＳ Ｐ明朝
    {"Meiryo", "IPAPGothic"},
    {"Meiryo UI", "IPAPGothic"},
};

bool HaveGui() {
    return QGuiApplication::instance() != nullptr;
}

// The GUI test must come first: QFontDatabase may only be used once a QGuiApplication exists.
bool Installed(const QString& family) {
    return HaveGui() && QFontDatabase::hasFamily(family);
}

const char* SubstituteFor(const std::string& family) {
    for (const Substitute& s : kSubstitutes)
        if (family == s.name) return s.family;
    return nullptr;
}

// The face used on this machine, "" when none fits.
QString Resolve(const std::string& family) {
    // Pictures are painted in bands on several threads, each asking for faces.
    static std::mutex lock;
    // Failures are kept too, as empty strings, so a missing family is searched for once. An answer
    // holds until the process ends.
    static std::map<std::string, QString> cache;
    const std::lock_guard<std::mutex> hold(lock);
    if (auto it = cache.find(family); it != cache.end()) return it->second;
    QString result;
    const QString name = QString::fromStdString(family);
    if (Installed(name)) {
        // An installed family wins over its table entry.
        result = name;
    } else if (const char* sub = SubstituteFor(family)) {
        // MS Mincho, for instance, gives IPAMincho if installed, else IPAPGothic, else the empty
        // string.
        if (Installed(QString::fromLatin1(sub)))
            result = QString::fromLatin1(sub);
        else if (Installed(QStringLiteral("IPAPGothic")))
            result = QStringLiteral("IPAPGothic");  // a Mincho stand-in may be absent
    }
    // An answer found before the GUI runs is empty whatever is installed; caching it would hide
    // the font for good.
    if (HaveGui()) cache[family] = result;
    return result;
}

// Looks for a face whose name matches both the bold and the italic bit. Style 1 (Bold) is not met
// by "Bold Oblique", because italic differs; style 3 is. Underline and strike-out are ignored, as
// AddText draws them as bars, and without bold or italic there is nothing to look up.
bool FamilyHas(const QString& family, int style) {
    if (!(style & (TVemoFont::Bold | TVemoFont::Italic))) return true;
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& s : styles) {
        const bool bold = s.contains(QLatin1String("Bold"), Qt::CaseInsensitive) ||
                          s.contains(QLatin1String("Black"), Qt::CaseInsensitive);
        const bool italic = s.contains(QLatin1String("Italic"), Qt::CaseInsensitive) ||
                            s.contains(QLatin1String("Oblique"), Qt::CaseInsensitive);
        if (bool(style & TVemoFont::Bold) == bold && bool(style & TVemoFont::Italic) == italic) return true;
    }
    return false;
}

// Appends one glyph to out as closed figures. The offset is in reference units and is added before
// scaling: with size 5 the scale is 5/1024, so x = 512 at dx = 512 lands on 5.0.
void AppendPainterPath(const QPainterPath& qp, double scale, double dx, double dy, geom::GraphicsPath& out) {
    auto P = [&](double x, double y) {
        return geom::PointF(float((x + dx) * scale), float((y + dy) * scale));
    };
    const int n = qp.elementCount();
    // True while the current figure has a segment still to be closed; a move followed directly by
    // another move adds no points.
    bool open = false;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = qp.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            if (open) out.CloseFigure();
            out.StartFigure();
            open = false;
            // The figure starts with its first drawn segment.
            if (i + 1 < n && qp.elementAt(i + 1).type != QPainterPath::MoveToElement) {
                const QPainterPath::Element next = qp.elementAt(i + 1);
                if (next.type == QPainterPath::LineToElement) {
                    out.AddLine(P(e.x, e.y), P(next.x, next.y));
                    // The line's end point is used up here, so the loop must not see it again.
                    ++i;
                } else if (next.type == QPainterPath::CurveToElement && i + 3 < n) {
                    out.AddBezier(P(e.x, e.y), P(next.x, next.y),
                                  P(qp.elementAt(i + 2).x, qp.elementAt(i + 2).y),
                                  P(qp.elementAt(i + 3).x, qp.elementAt(i + 3).y));
                    // Qt stores a cubic as three elements, first control point, second control
                    // point and end point; all three are used up.
                    i += 3;
                }
                open = true;
            }
        } else if (e.type == QPainterPath::LineToElement && open) {
            // The last stored point is already shifted and scaled, so it must not go through P
            // again.
            const auto& pts = out.Points();
            out.AddLine(pts.back(), P(e.x, e.y));
        } else if (e.type == QPainterPath::CurveToElement && open && i + 2 < n) {
            const auto& pts = out.Points();
            out.AddBezier(pts.back(), P(e.x, e.y), P(qp.elementAt(i + 1).x, qp.elementAt(i + 1).y),
                          P(qp.elementAt(i + 2).x, qp.elementAt(i + 2).y));
            // Here i is the cubic's own first element, so only two more are skipped, not three.
            i += 2;
        }
    }
    // No move follows the last contour to close it.
    if (open) out.CloseFigure();
}

// Glyph outlines as the font gives them at the reference size. Fonts load a
// glyph's outline anew on every request; a board's labels use the same few
// glyphs thousands of times, so each outline is kept once read.
class TGlyphOutlines {
public:
    // The outlines of one face: its family, style and weight and the style
    // asked for (which may be synthesised).
    explicit TGlyphOutlines(const QRawFont& raw, int askedStyle) : raw_(raw) {
        // The key holds what changes an outline. The asked style is part of it because a
        // synthesised bold may come from the same face as the regular; the line breaks keep
        // neighbouring fields apart.
        const QString face = raw.familyName() + QLatin1Char('\n') + raw.styleName() + QLatin1Char('\n') +
                             QString::number(raw.weight()) + QLatin1Char('\n') +
                             QString::number(int(raw.style())) + QLatin1Char('\n') +
                             QString::number(askedStyle) + QLatin1Char('\n') +
                             QString::number(raw.pixelSize());
        const std::lock_guard<std::mutex> lock(Mutex());
        // The pointer stays valid without the lock, as std::map never moves its nodes on insertion
        // and no face is erased.
        glyphs_ = &Faces()[face];
    }

    // The lock is held while the font is read, so threads asking for the same glyph load it once.
    // The path is returned by value, letting the caller walk it after the lock is gone.
    QPainterPath Outline(quint32 glyph) const {
        const std::lock_guard<std::mutex> lock(Mutex());
        const auto found = glyphs_->find(glyph);
        if (found != glyphs_->end()) return found->second;
        return glyphs_->emplace(glyph, raw_.pathForGlyph(glyph)).first->second;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::map<QString, std::map<quint32, QPainterPath>>& Faces() {
        static std::map<QString, std::map<quint32, QPainterPath>> faces;
        return faces;
    }

    // Only a reference: the raw font must outlive this object.
    const QRawFont& raw_;
    std::map<quint32, QPainterPath>* glyphs_ = nullptr;
};

}  // namespace

TVemoFont::TVemoFont() : family_(kDefaultFamily) {}

// A family that cannot be resolved keeps its name and style as given. If the resolved face lacks
// the bold or italic asked for, the whole style is cleared, underline and strike-out included.
TVemoFont::TVemoFont(const std::string& family, float size, int style)
    : family_(family), style_(style), size_(size) {
    const QString resolved = Resolve(family_);
    if (!resolved.isEmpty() && !FamilyHas(resolved, style_)) style_ = 0;
}

bool TVemoFont::SetFamily(const std::string& family) {
    const QString resolved = Resolve(family);
    // Leaves before anything is changed, so a refused name keeps the old family and style.
    if (resolved.isEmpty()) return false;
    family_ = family;
    if (!FamilyHas(resolved, style_)) style_ = 0;
    return true;
}

// Empty when even the default family has no face here, or when there is no GUI.
std::string TVemoFont::ResolvedFamily() const {
    QString r = Resolve(family_);
    if (r.isEmpty()) r = Resolve(kDefaultFamily);
    return r.toStdString();
}

bool TVemoFont::IsKnownFamily(const std::string& family) {
    return !Resolve(family).isEmpty();
}

std::vector<std::string> TVemoFont::InstalledFamilies() {
    std::vector<std::string> out;
    if (!HaveGui()) return out;
    for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
    return out;
}

void TVemoFont::AddText(geom::GraphicsPath& out, const std::u16string& text) const {
    // Written as !(size_ > 0) so that NaN is refused too; infinity needs the second test.
    if (!HaveGui() || text.empty() || !(size_ > 0.0f) || !std::isfinite(size_)) return;
    QString str = QString::fromStdU16String(text);
    // Pairs must go before single returns, or "a\r\nb" would become three lines instead of two.
    str.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    str.replace(QChar(u'\r'), QChar(u'\n'));

    QString family = QString::fromStdString(ResolvedFamily());
    QFont font(family);
    font.setPixelSize(int(kReferenceSize));
    font.setBold(style_ & Bold);
    font.setItalic(style_ & Italic);
    font.setUnderline(style_ & Underline);
    font.setStrikeOut(style_ & StrikeOut);
    // Hinting would fit the outlines to the reference pixel grid, and that distortion would be
    // scaled along with them.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias));
    font.setKerning(true);

    // One layout per line, each line placed under the previous one by the font's
    // line spacing; no wrapping.
    const double lineSpacing = QFontMetricsF(font).lineSpacing();
    std::vector<QGlyphRun> runs;
    double y = 0.0;
    for (const QString& lineText : str.split(QChar(u'\n'))) {
        if (!lineText.isEmpty()) {
            QTextLayout layout(lineText, font);
            layout.setCacheEnabled(false);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid()) line.setPosition(QPointF(0.0, y));
            layout.endLayout();
            // Runs are copied out because the layout ends with this pass. One line may give
            // several, since Qt switches face for characters the family lacks.
            for (const QGlyphRun& run : layout.glyphRuns()) runs.push_back(run);
        }
        // Empty lines advance too: in "a\n\nb" the b sits two spacings down.
        y += lineSpacing;
    }

    const double scale = double(size_) / kReferenceSize;
    for (const QGlyphRun& run : runs) {
        // The run's own face, not font, must supply the outlines, as glyph indexes mean nothing in
        // another face. It is a named local because outlines refers to it.
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // Underline and strike-out leave glyphs unchanged, so they are masked off to share cached
        // outlines.
        const TGlyphOutlines outlines(raw, style_ & (Bold | Italic));
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QPainterPath gp = outlines.Outline(glyphs[i]);
            AppendPainterPath(gp, scale, positions[i].x(), positions[i].y(), out);
        }
        if ((run.underline() || run.strikeOut()) && !positions.isEmpty()) {
            // Lines under or through the run, as the font's metrics place them.
            const QRectF box = run.boundingRect();
            // At least one reference unit, 1/1024 of the em size, so a bar never vanishes.
            const double thick = std::max(1.0, raw.lineThickness());
            // Glyph positions lie on the baseline and y grows downwards: the underline is added to
            // it, the strike-out subtracted.
            const double base = positions.front().y();
            auto addBar = [&](double top) {
                const geom::RectF r{float(box.left() * scale), float(top * scale), float(box.width() * scale),
                                    float(thick * scale)};
                out.AddRectangle(r);
            };
            if (run.underline()) addBar(base + raw.underlinePosition());
            // Centres the bar at half the x-height: with xHeight 500 and thick 50 it runs from 275
            // to 225 above the baseline.
            if (run.strikeOut()) addBar(base - raw.xHeight() / 2.0 - thick / 2.0);
        }
    }
}
