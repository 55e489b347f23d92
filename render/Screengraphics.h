#pragma once
// The design window's drawing target: TQtGraphics with a filler of its own for
// the small shapes that make up a board. Handing each of thousands of pads and
// track pieces to Qt costs several microseconds of set-up for a few pixels of
// work; this filler computes each pixel's covered area straight into the
// window's pixels instead. The picture agrees with Qt's anti-aliased one up to
// rounding on edge pixels, except that a shape smaller than a pixel always
// leaves a visible pixel. Exported and printed pictures keep TQtGraphics.

#include <cstdint>

#include "render/Qtgraphics.h"

class TScreenGraphics : public TQtGraphics {
public:
    // Least coverage of the most covered pixel of a shape that reaches the
    // device, so that nothing on the board vanishes at a small zoom.
    static constexpr float kLeastCoverage = 0.5f;
    // Shapes with more device pixels than this in their bounds go to Qt, whose
    // per-shape set-up no longer matters there.
    static constexpr double kLargestOwnFill = 64.0 * 64.0;

    // pixels: the device of painter, rows of width 32-bit RGB pixels; the
    // painter's world transform is read once, here.
    TScreenGraphics(QPainter& painter, std::uint32_t* pixels, int width, int height);

    // Only the columns left ... right - 1 are painted (the painter's clip
    // should match for the shapes handed to Qt).
    void SetColumns(int left, int right);

    // Points are placed on a 1/1024 pixel grid tied to the whole pixels of the
    // transform's offset, and shapes are never cut at the device's sides: a
    // device whose offset differs by whole pixels gets the same pixels, moved.
    // Whether everything drawn so far kept to that (anything but FillPath,
    // or a transform that is not affine, is drawn by Qt alone).
    bool PaintedMovably() const { return movable_; }

    void FillPath(const GraphicsPath& path, Argb colour) override;
    void StrokePath(const GraphicsPath& path, const Pen& pen) override;
    void FillRect(RectF rect, Argb colour) override;
    void StrokeRect(RectF rect, const Pen& pen) override;
    void StrokeEllipse(RectF rect, const Pen& pen) override;
    void DrawLine(PointF a, PointF b, const Pen& pen) override;
    void DrawText(const std::u16string& text, const TVemoFont& font, const Matrix& placement,
                  const GraphicsPath& outline, Argb colour) override;

private:
    // Device positions are multiples of 1 / kPlacement pixel.
    static constexpr double kPlacement = 1024.0;
    // Shapes wider than this that reach past the columns painted are cut there by Qt.
    static constexpr double kWidestAside = 16384.0;
    // Offsets beyond this many pixels are drawn by Qt alone.
    static constexpr double kFarOffset = 1e9;
    struct Placed {
        double x, y;
    };
    // v rounded to the nearest multiple of 1 / kPlacement, ties to even,
    // without a call into the maths library (valid far beyond any device).
    static double Place(double v) {
        constexpr double kRounder = 6755399441055744.0;  // 1.5 x 2^52
        const double scaled = v * kPlacement;
        return ((scaled + kRounder) - kRounder) * (1.0 / kPlacement);
    }
    // The transform, its offset split into whole pixels and a fraction.
    struct Mapping {
        double m11, m12, m21, m22, fx, fy, ox, oy;
        Placed operator()(PointF p) const {
            return {Place(m11 * p.x + m21 * p.y + fx) + ox, Place(m12 * p.x + m22 * p.y + fy) + oy};
        }
    };
    Placed Map(PointF p) const { return map_(p); }
    // The path mapped as this filler maps it, filled by Qt with no transform.
    void FillMappedByQt(const GraphicsPath& path, Argb colour);

    QPainter& painter_;
    std::uint32_t* pixels_;
    int width_;
    int height_;
    int clipLeft_ = 0, clipRight_;
    Mapping map_;
    bool affine_;
    bool movable_ = true;
};
