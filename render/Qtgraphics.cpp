/*
 * Draws the model's paths, strokes and text through a QPainter, and spreads painting work over
 * Qt's global thread pool. Shapes are turned into a geometry path, dropped when their transformed
 * bounds miss the device, and then handed to Qt as a converted path; only filled rectangles go
 * straight to the painter. Strokes that a QPen cannot reproduce are widened into an outline and
 * filled instead. The pool helpers block until their tasks have finished, which is what lets the
 * tasks refer to the caller's local variables.
 */
#include "render/Qtgraphics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "model/Vemofont.h"

namespace render {

// Walks the points once, by kind. A Bézier point takes the two after it as second control point
// and end point, so a curve uses up three entries; one with fewer than two points left after it
// becomes a line to that point.
QPainterPath ToQPainterPath(const GraphicsPath& path) {
    QPainterPath out;
    out.setFillRule(path.GetFillMode() == geom::FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    const auto& pts = path.Points();
    const auto& types = path.Types();
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t kind = types[i] & geom::PointTypeMask;
        const QPointF p(pts[i].x, pts[i].y);
        std::size_t last = i;
        if (kind == geom::PointStart) {
            out.moveTo(p);
        } else if (kind == geom::PointBezier && i + 2 < n) {
            out.cubicTo(p, QPointF(pts[i + 1].x, pts[i + 1].y), QPointF(pts[i + 2].x, pts[i + 2].y));
            last = i + 2;
        } else {
            out.lineTo(p);
        }
        // The close mark is read from the last point used: for a curve starting at index 4 that is
        // index 6, not 4.
        if (types[last] & geom::PointCloseMark) out.closeSubpath();
        i = last;
    }
    return out;
}

QTransform ToQTransform(const Matrix& m) {
    return QTransform(m.M11(), m.M12(), m.M21(), m.M22(), m.Dx(), m.Dy());
}

namespace {

// Caps outside these three make QtCanStroke refuse the pen, so they never reach the flat default
// of QtCap by way of StrokePath.
bool QtHasCap(int cap) {
    return cap == geom::CapFlat || cap == geom::CapSquare || cap == geom::CapRound;
}

Qt::PenCapStyle QtCap(int cap) {
    switch (cap) {
        case geom::CapSquare:
            return Qt::SquareCap;
        case geom::CapRound:
            return Qt::RoundCap;
        default:
            return Qt::FlatCap;
    }
}

Qt::PenJoinStyle QtJoin(int join) {
    switch (join) {
        case geom::JoinBevel:
            return Qt::BevelJoin;
        case geom::JoinRound:
            return Qt::RoundJoin;
        // The two miter joins part ways beyond the miter limit: the SVG kind falls back to a
        // bevel, Qt's own cuts the tip off.
        case geom::JoinMiterClipped:
            return Qt::SvgMiterJoin;
        default:
            return Qt::MiterJoin;
    }
}

}  // namespace

// The dash cap counts only when there are dashes; a solid pen is accepted whatever its dash cap
// says.
bool QtCanStroke(const Pen& pen) {
    if (pen.startCap != pen.endCap || !QtHasCap(pen.startCap)) return false;
    return pen.EffectiveDashPattern().empty() || pen.dashCap == pen.startCap;
}

QPen ToQPen(const Pen& pen) {
    QPen q(QBrush(QColor::fromRgba(pen.colour)), double(pen.width), Qt::SolidLine, QtCap(pen.startCap),
           QtJoin(pen.join));
    q.setMiterLimit(double(pen.miterLimit));
    const std::vector<float> dashes = pen.EffectiveDashPattern();
    if (!dashes.empty()) {
        QList<qreal> pattern;
        for (float d : dashes) pattern.push_back(double(d));
        // Qt needs an even count of entries: a repeated odd pattern is the same dash.
        if (pattern.size() % 2 != 0) pattern += pattern;
        // Qt measures dash entries in pen widths, so a 3 here is 6 units long with a pen 2 units
        // wide.
        q.setDashPattern(pattern);
    }
    return q;
}

namespace {

// Starts task on a thread of the pool. A thread that has just finished an
// earlier task of ours is free again within microseconds, so a refusal is
// tried again for a moment before the caller is told.
bool StartSoon(QThreadPool& pool, const std::function<void()>& task) {
    constexpr auto kPatience = std::chrono::microseconds(500);
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        // tryStart refuses instead of queueing when no thread is free. It comes before the
        // deadline check, so the task is offered at least once.
        if (pool.tryStart(task)) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::yield();
    }
}

}  // namespace

void PaintSerially(const std::function<void()>& paint) {
    QThreadPool* pool = QThreadPool::globalInstance();
    // A caller already on a pool thread has what this function is for, so it paints directly
    // instead of blocking one pool thread to wait for another.
    if (!pool || pool->contains(QThread::currentThread())) {
        paint();
        return;
    }
    QSemaphore done;
    if (!StartSoon(*pool, [&] {
            paint();
            done.release();
        })) {
        paint();
        return;
    }
    done.acquire();
}

void PaintInBands(int height, const std::function<void(int top, int bottom)>& paint) {
    QThreadPool* pool = QThreadPool::globalInstance();
    // Below this many rows per band the hand-over costs more than it saves.
    constexpr int kMinRows = 128;
    // With 4 threads, 1000 rows give min(4, 7) = 4 bands; 100 rows give 0, which the clamp raises
    // to 1.
    const int bands = pool && !pool->contains(QThread::currentThread())
                          ? std::clamp(std::min(pool->maxThreadCount(), height / kMinRows), 1, 8)
                          : 1;
    if (bands <= 1) {
        PaintSerially([&] { paint(0, height); });
        return;
    }
    QSemaphore done;
    int started = 0;
    std::vector<std::pair<int, int>> left;
    for (int b = 0; b < bands; ++b) {
        // Each band ends where the next begins, with the rounding spread out: 1001 rows in 4 bands
        // split at 0, 250, 500, 750 and 1001, so no row is missed or painted twice.
        const int top = height * b / bands, bottom = height * (b + 1) / bands;
        if (StartSoon(*pool, [&paint, &done, top, bottom] {
                paint(top, bottom);
                done.release();
            }))
            ++started;
        else
            left.emplace_back(top, bottom);
    }
    // Refused bands are painted one after another while the started ones run; each is offered to
    // the pool once more first.
    for (const std::pair<int, int>& band : left) PaintSerially([&] { paint(band.first, band.second); });
    // Waits for exactly the tasks that were accepted. They hold references to done and paint, so
    // returning earlier would leave them dangling.
    done.acquire(started);
}

// Tasks draw indices from a shared counter, so a quick one simply takes more of them. Each index
// is handed out once, but in no fixed order of completion, so paint must not rely on earlier
// indices being done. A refused task loses nothing, because those that run take its share.
void PaintEach(int count, const std::function<void(int)>& paint) {
    if (count <= 0) return;
    QThreadPool* pool = QThreadPool::globalInstance();
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int n = next.fetch_add(1); n < count; n = next.fetch_add(1)) paint(n);
    };
    const int tasks = pool && !pool->contains(QThread::currentThread())
                          ? std::clamp(std::min(pool->maxThreadCount(), count), 1, 8)
                          : 1;
    if (tasks <= 1) {
        PaintSerially(work);
        return;
    }
    QSemaphore done;
    int started = 0;
    for (int t = 0; t < tasks; ++t)
        if (StartSoon(*pool, [&work, &done] {
                work();
                done.release();
            }))
            ++started;
    // No free thread at all: the work is done here.
    if (started == 0) work();
    done.acquire(started);
}

}  // namespace render

namespace {

// Glyphs are shaped at this pixel size and scaled down to the em size, as the
// text outline is, so that glyphs and outline coincide.
constexpr double kGlyphReferenceSize = 1024.0;

// Flatness of strokes widened here, in device pixels.
constexpr float kStrokeFlatnessPixels = 0.25f;

}  // namespace

// Without a device the rectangle stays empty, and OffDevice then answers false, so nothing is
// skipped.
TQtGraphics::TQtGraphics(QPainter& painter) : painter_(painter) {
    if (const QPaintDevice* device = painter.device())
        device_ = QRectF(0, 0, device->width(), device->height());
}

bool TQtGraphics::OffDevice(const GraphicsPath& path, float margin) const {
    // Boards hold thousands of objects and a zoomed view shows few of them: a
    // bounds test is far cheaper than handing the shape to the rasteriser.
    if (device_.isEmpty()) return false;
    const RectF b = path.GetBounds();
    const QRectF world(double(b.x) - margin, double(b.y) - margin, double(b.width) + 2.0 * margin,
                       double(b.height) + 2.0 * margin);
    // The spare pixel on each side keeps shapes whose smoothed edge just touches the device. Under
    // rotation mapRect gives the enclosing box, so the test may keep a shape that is outside but
    // does not drop one that is inside.
    const QRectF onDevice = painter_.worldTransform().mapRect(world).adjusted(-1, -1, 1, 1);
    return !onDevice.intersects(device_);
}

// The root of the determinant is the mean scale of the transform. At 4 pixels per unit the result
// is 0.25 / 4 = 0.0625 units, so curves are split more finely as the view zooms in.
float TQtGraphics::DeviceFlatness() const {
    const QTransform t = painter_.worldTransform();
    const double scale = std::sqrt(std::fabs(t.determinant()));
    // A collapsed or non-finite transform would mean dividing by zero or NaN; the negated
    // comparison catches NaN too.
    if (!(scale > 0.0) || !std::isfinite(scale)) return geom::kDefaultFlatness;
    return float(kStrokeFlatnessPixels / scale);
}

void TQtGraphics::FillPath(const GraphicsPath& path, Argb colour) {
    if (path.IsEmpty() || OffDevice(path, 0.0f)) return;
    painter_.fillPath(render::ToQPainterPath(path), QBrush(QColor::fromRgba(colour)));
}

void TQtGraphics::StrokePath(const GraphicsPath& path, const Pen& pen) {
    // Square and miter ends may reach past half the width.
    if (path.IsEmpty() || OffDevice(path, pen.width * std::max(1.0f, pen.miterLimit))) return;
    if (render::QtCanStroke(pen)) {
        painter_.strokePath(render::ToQPainterPath(path), render::ToQPen(pen));
        return;
    }
    // Widen replaces the path by its outline in place, hence the copy of the caller's constant
    // path.
    GraphicsPath widened = path;
    widened.Widen(pen, DeviceFlatness());
    FillPath(widened, pen.colour);
}

void TQtGraphics::FillRect(RectF rect, Argb colour) {
    painter_.fillRect(QRectF(rect.x, rect.y, rect.width, rect.height), QColor::fromRgba(colour));
}

// Like the other outline shapes below, this goes through StrokePath and so shares its bounds test
// and its handling of unusual pens.
void TQtGraphics::StrokeRect(RectF rect, const Pen& pen) {
    GraphicsPath path;
    path.AddRectangle(rect);
    StrokePath(path, pen);
}

void TQtGraphics::FillEllipse(RectF rect, Argb colour) {
    GraphicsPath path;
    path.AddEllipse(rect);
    FillPath(path, colour);
}

void TQtGraphics::StrokeEllipse(RectF rect, const Pen& pen) {
    GraphicsPath path;
    path.AddEllipse(rect);
    StrokePath(path, pen);
}

void TQtGraphics::DrawLine(PointF a, PointF b, const Pen& pen) {
    GraphicsPath path;
    path.AddLine(a, b);
    StrokePath(path, pen);
}

void TQtGraphics::DrawText(const std::u16string& text, const TVemoFont& font, const Matrix& placement,
                           const GraphicsPath& outline, Argb colour) {
    const float size = font.GetSize();
    if (text.empty() || !(size > 0.0f) || !std::isfinite(size)) return;
    const QString family = QString::fromStdString(font.ResolvedFamily());
    if (family.isEmpty()) {
        FillPath(outline, colour);
        return;
    }
    QFont qfont(family);
    qfont.setPixelSize(int(kGlyphReferenceSize));
    const int style = font.GetStyle();
    qfont.setBold(style & TVemoFont::Bold);
    qfont.setItalic(style & TVemoFont::Italic);
    qfont.setUnderline(style & TVemoFont::Underline);
    qfont.setStrikeOut(style & TVemoFont::StrikeOut);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(true);

    QString str = QString::fromStdU16String(text);
    // The pairs must go first; replacing single carriage returns before them would turn each pair
    // into two line breaks.
    str.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    str.replace(QChar(u'\r'), QChar(u'\n'));

    painter_.save();
    const double scale = double(size) / kGlyphReferenceSize;
    // Qt applies the leftmost factor first: reference pixels to em size, then the text's
    // placement, then the view. At size 20 the scale is 20 / 1024, so a 512 pixel stem becomes 10
    // units high.
    painter_.setWorldTransform(QTransform::fromScale(scale, scale) * render::ToQTransform(placement) *
                               painter_.worldTransform());
    painter_.setPen(QPen(QColor::fromRgba(colour)));
    painter_.setBrush(Qt::NoBrush);
    // One layout per line, each under the previous one by the line spacing.
    const double lineSpacing = QFontMetricsF(qfont).lineSpacing();
    double y = 0.0;
    for (const QString& lineText : str.split(QChar(u'\n'))) {
        if (!lineText.isEmpty()) {
            QTextLayout layout(lineText, qfont);
            layout.setCacheEnabled(false);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid()) line.setPosition(QPointF(0.0, y));
            layout.endLayout();
            layout.draw(&painter_, QPointF(0.0, 0.0));
        }
        // Empty lines draw nothing but still advance, so blank lines keep their height.
        y += lineSpacing;
    }
    painter_.restore();
}
