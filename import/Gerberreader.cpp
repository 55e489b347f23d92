// The RS-274X / X2 reader: the file is cut into commands (words ending in
// '*', and the extended commands between '%' signs), each run against the
// graphics state in file order. Items go to the picture, or to the aperture
// block being defined; a step and repeat copies what its block drew.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "import/Fabgeometry.h"
#include "import/Fabreader.h"

namespace {

using fab::AppendArc;
using fab::AppendLine;

// Limits how many aperture blocks can be open inside one another: ApertureBlock compares the size
// of blocks_ with it before pushing, so sixteen open blocks are accepted and the seventeenth is
// refused.
constexpr int kMaxBlockDepth = 16;
// Counted afresh for each evaluation of a macro. Comments and variable assignments are passed over
// before the count, so only drawn primitives use it up.
constexpr std::size_t kMaxMacroPrimitives = 10'000;
constexpr std::size_t kMaxExpressionLength = 4096;
// The highest variable number a macro may assign. Reading has no such limit, because a variable
// that was never set just reads as 0.
constexpr int kMaxVariable = 10'000;

// White space and digits as the C locale has them, whatever the program's
// locale, without a call per character.
constexpr bool Space(char c) {
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed,
    // which lie between them in ASCII.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// A failure carrying its message up to the reader's entry point.
struct TFail {
    // Holds only the reason. ReadGerber puts the name, line and command before it with Where(), so
    // a message thrown here should not repeat them.
    std::string what;
};

// ---------------------------------------------------------------- macros

// Arithmetic of macro bodies: + - x / (also X), parentheses, unary signs,
// numbers and $n variables. Depth is bounded by the expression's length.
class TExpression {
public:
    // Keeps a view of the text and a reference to the variables, copying neither, so both must
    // outlive the object. The callers here build it as a temporary and evaluate it in the same
    // statement.
    TExpression(std::string_view text, const std::map<int, double>& vars) : s_(text), vars_(vars) {}

    // Parses by recursive descent: Sum calls Product, which calls Unary, which goes back to Sum
    // for parentheses. They all move the one position i_ forward and nothing sets it back, so an
    // object gives its value once.
    double Evaluate() {
        if (s_.size() > kMaxExpressionLength) throw TFail{"expression too long"};
        const double v = Sum(0);
        Skip();
        // Sum stops at the first character it cannot use, so leftover text means a malformed
        // expression. "2 3" reads 2 and is then refused at the 3, rather than passing as 2.
        if (i_ != s_.size())
            throw TFail{"unexpected \"" + std::string(s_.substr(i_, 8)) + "\" in expression"};
        return v;
    }

private:
    void Skip() {
        while (i_ < s_.size() && Space(s_[i_])) ++i_;
    }
    // Works from left to right in a loop: 5-2-1 becomes 3 and then 2. A long chain of terms
    // therefore adds no recursion; only signs and parentheses do.
    double Sum(int depth) {
        double v = Product(depth);
        for (;;) {
            Skip();
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) {
                const char op = s_[i_++];
                const double w = Product(depth);
                v = op == '+' ? v + w : v - w;
            } else {
                return v;
            }
        }
    }
    // Binds tighter than Sum because Sum asks it for whole terms: in 1+2x3, Sum takes 1, then
    // receives 6 from here and gives 7.
    double Product(int depth) {
        double v = Unary(depth);
        for (;;) {
            Skip();
            if (i_ < s_.size() && (s_[i_] == 'x' || s_[i_] == 'X' || s_[i_] == '/')) {
                const char op = s_[i_++];
                const double w = Unary(depth);
                if (op == '/') {
                    // The comparison also holds for negative zero, so "1/-0" is refused as well.
                    if (w == 0.0) throw TFail{"division by zero in expression"};
                    v /= w;
                } else {
                    v *= w;
                }
            } else {
                return v;
            }
        }
    }
    // Each sign or opening parenthesis goes one level deeper, and the limit of 64 keeps the
    // recursion small whatever the text holds. A sign belongs to the operand straight after it, so
    // -2x3 is (-2) times 3.
    double Unary(int depth) {
        Skip();
        if (depth > 64) throw TFail{"expression nested too deeply"};
        if (i_ < s_.size() && (s_[i_] == '-' || s_[i_] == '+')) {
            const bool minus = s_[i_++] == '-';
            const double v = Unary(depth + 1);
            return minus ? -v : v;
        }
        if (i_ < s_.size() && s_[i_] == '(') {
            ++i_;
            const double v = Sum(depth + 1);
            Skip();
            if (i_ >= s_.size() || s_[i_] != ')') throw TFail{"missing ')' in expression"};
            ++i_;
            return v;
        }
        if (i_ < s_.size() && s_[i_] == '$') {
            ++i_;
            std::size_t start = i_;
            while (i_ < s_.size() && std::isdigit((unsigned char)s_[i_])) ++i_;
            // Six digits at most, so stoi cannot overflow an int.
            if (start == i_ || i_ - start > 6) throw TFail{"bad variable in expression"};
            const int n = std::stoi(std::string(s_.substr(start, i_ - start)));
            const auto it = vars_.find(n);
            // A variable without a value counts as 0, which lets an aperture give fewer parameters
            // than its macro mentions.
            return it == vars_.end() ? 0.0 : it->second;
        }
        std::size_t start = i_;
        while (i_ < s_.size() && (std::isdigit((unsigned char)s_[i_]) || s_[i_] == '.')) ++i_;
        if (start == i_) throw TFail{"number expected in expression"};
        // The scan above accepts a lone ".", for which stod throws. The exception becomes a TFail
        // because that is what ReadGerber catches and turns into a message.
        try {
            return std::stod(std::string(s_.substr(start, i_ - start)));
        } catch (...) {
            throw TFail{"bad number in expression"};
        }
    }

    std::string_view s_;
    const std::map<int, double>& vars_;
    std::size_t i_ = 0;
};

// Gives at least one part, and keeps empty ones: "1,,2" makes three parts and a trailing separator
// leaves an empty last part. Callers may therefore use the first part without testing the size.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && Space(s[a])) ++a;
    while (b > a && Space(s[b - 1])) --b;
    return std::string(s.substr(a, b - a));
}

// Turns anticlockwise about the origin, not about the shape's own centre: (1, 0) by 90 degrees
// becomes (0, 1). Macro primitives rely on this, since their rotation is about the flash point.
TFabPoint Rotated(TFabPoint p, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Scales first, then rotates, and only then rounds to Clipper's integers, so each point is rounded
// once. The macro code passes points already in millimetres and a scale of 1.
ClipperLib::Path PolygonOf(const std::vector<TFabPoint>& points, double rotation, double scale) {
    ClipperLib::Path path;
    for (const TFabPoint& p : points)
        path.push_back(fab::ToInt(Rotated({p.x * scale, p.y * scale}, rotation)));
    return path;
}

// For positive sizes the corners run anticlockwise from the lower left, with y up.
ClipperLib::Path RectPolygon(double cx, double cy, double w, double h) {
    return {fab::ToInt({cx - w / 2, cy - h / 2}), fab::ToInt({cx + w / 2, cy - h / 2}),
            fab::ToInt({cx + w / 2, cy + h / 2}), fab::ToInt({cx - w / 2, cy + h / 2})};
}

ClipperLib::Path RotatePath(const ClipperLib::Path& path, double degrees) {
    ClipperLib::Path out;
    for (const ClipperLib::IntPoint& p : path) out.push_back(fab::ToInt(Rotated(fab::FromInt(p), degrees)));
    return out;
}

// The shape of a macro aperture for its parameters, in mm about the flash
// point. scale turns the file's unit into mm.
ClipperLib::Paths EvaluateMacro(const std::vector<std::string>& body, const std::vector<double>& params,
                                double scale) {
    // Parameters are numbered from 1: for an aperture with "1.5X0.5", $1 is 1.5 and $2 is 0.5. The
    // map belongs to this one evaluation, so an assignment in the body does not carry over to the
    // next aperture that uses the macro.
    std::map<int, double> vars;
    for (std::size_t i = 0; i < params.size(); ++i) vars[int(i) + 1] = params[i];
    ClipperLib::Paths shape;
    std::size_t primitives = 0;
    for (const std::string& raw : body) {
        const std::string text = Trim(raw);
        if (text.empty()) continue;
        // Tested before the text is split, because the words of a comment would fail as
        // expressions.
        if (text[0] == '0') continue;  // a comment primitive
        if (text[0] == '$') {
            const std::size_t eq = text.find('=');
            if (eq == std::string::npos)
                throw TFail{"macro statement \"" + text + "\" is neither an assignment nor a primitive"};
            const std::string name = Trim(text.substr(1, eq - 1));
            if (name.empty() || name.size() > 6 || !std::all_of(name.begin(), name.end(), ::isdigit))
                throw TFail{"bad variable \"$" + name + "\""};
            const int n = std::stoi(name);
            if (n > kMaxVariable) throw TFail{"variable $" + name + " out of range"};
            // Assignments run in body order, so a primitive sees the values set above it and not
            // those set below. The right side may use the variable being set: with $1 at 2,
            // "$1=$1x3" makes it 6.
            vars[n] = TExpression(std::string_view(text).substr(eq + 1), vars).Evaluate();
            continue;
        }
        if (++primitives > kMaxMacroPrimitives) throw TFail{"macro with too many primitives"};
        std::vector<double> v;
        for (const std::string& field : Split(text, ',')) v.push_back(TExpression(field, vars).Evaluate());
        // Besides bounding the shape, this makes the conversions to int below well defined, as
        // infinite, NaN and huge values do not get that far.
        for (double x : v)
            if (!std::isfinite(x) || std::fabs(x) > 1e7) throw TFail{"macro value out of range"};
        const int code = int(v[0]);
        // The count includes the primitive code itself in v[0]. A circle with exposure, diameter,
        // x and y thus needs 5.
        const auto need = [&](std::size_t n) {
            if (v.size() < n) throw TFail{"macro primitive " + std::to_string(code) + " lacks parameters"};
        };
        const auto mm = [&](std::size_t i) { return v[i] * scale; };
        // Any value other than 0 exposes. For a thermal v[1] is the centre's x instead, which is
        // why that case does not use this flag.
        const bool on = v.size() > 1 && v[1] != 0.0;
        ClipperLib::Paths piece;
        switch (code) {
            case 1: {  // circle: exposure, diameter, x, y[, rotation]
                need(5);
                const double rot = v.size() > 5 ? v[5] : 0.0;
                // Turning the centre is enough, since a circle looks the same at any angle.
                const TFabPoint c = Rotated({mm(3), mm(4)}, rot);
                piece.push_back(fab::CirclePolygon(c, std::fabs(mm(2)) / 2));
                break;
            }
            case 2:
            case 20: {  // vector line: exposure, width, start, end, rotation
                need(8);
                const TFabPoint a{mm(3), mm(4)}, b{mm(5), mm(6)};
                const double len = std::hypot(b.x - a.x, b.y - a.y), w = mm(2) / 2;
                // (nx, ny) is the line's unit normal times half the width, w being halved already.
                // From (0, 0) to (4, 0) with width 2 it is (0, 1), giving the corners (0, 1), (0,
                // -1), (4, -1) and (4, 1). A line without length has no normal and would divide by
                // 0, so it adds no polygon.
                if (len > 0) {
                    const double nx = -(b.y - a.y) / len * w, ny = (b.x - a.x) / len * w;
                    piece.push_back(PolygonOf({{a.x + nx, a.y + ny},
                                               {a.x - nx, a.y - ny},
                                               {b.x - nx, b.y - ny},
                                               {b.x + nx, b.y + ny}},
                                              v[7], 1.0));
                }
                break;
            }
            case 21: {  // centre line: exposure, width, height, centre, rotation
                need(7);
                piece.push_back(RotatePath(RectPolygon(mm(4), mm(5), mm(2), mm(3)), v[6]));
                break;
            }
            case 22: {  // lower-left line: exposure, width, height, lower left, rotation
                need(7);
                // RectPolygon wants the centre, so half the size is added to the corner: a 4 by 2
                // rectangle at (1, 2) has its centre at (3, 3).
                piece.push_back(
                    RotatePath(RectPolygon(mm(4) + mm(2) / 2, mm(5) + mm(3) / 2, mm(2), mm(3)), v[6]));
                break;
            }
            case 4: {  // outline: exposure, n, n + 1 points, rotation
                need(3);
                // The count is checked as a double before it becomes an index, then need()
                // confirms that the values are there. With n = 4 there are five points, the last
                // repeating the first: they fill v[3] to v[12], the rotation is v[13], and need()
                // asks for 14 values.
                const double n = v[2];
                if (!(n >= 1) || n > 100000) throw TFail{"outline primitive with a bad vertex count"};
                const std::size_t count = std::size_t(n);
                need(3 + 2 * (count + 1) + 1);
                std::vector<TFabPoint> points;
                for (std::size_t k = 0; k <= count; ++k) points.push_back({mm(3 + 2 * k), mm(4 + 2 * k)});
                piece.push_back(PolygonOf(points, v[3 + 2 * (count + 1)], 1.0));
                break;
            }
            case 5: {  // polygon: exposure, vertices, centre, diameter, rotation
                need(7);
                const int n = int(v[2]);
                if (n < 3 || n > 12) throw TFail{"polygon primitive needs 3 to 12 vertices"};
                std::vector<TFabPoint> points;
                // The vertices lie on a circle of this radius, the first one straight to the right
                // of the centre before rotation. The later rotation turns the whole polygon,
                // centre included, about the flash point.
                const double r = mm(5) / 2;
                for (int k = 0; k < n; ++k) {
                    const double a = 2 * std::numbers::pi * k / n;
                    points.push_back({mm(3) + r * std::cos(a), mm(4) + r * std::sin(a)});
                }
                piece.push_back(PolygonOf(points, v[6], 1.0));
                break;
            }
            case 7: {  // thermal: centre, outer and inner diameter, gap, rotation
                need(7);
                const TFabPoint c{mm(1), mm(2)};
                const double outer = mm(3), inner = mm(4), gap = mm(5);
                // The written form demands a real ring. A gap as wide as the outer diameter would
                // cut the whole ring away.
                if (!(outer > inner) || inner < 0 || gap < 0 || gap >= outer)
                    throw TFail{"thermal primitive with bad sizes"};
                // Built about the origin: the outer disc, less the inner disc, less two crossing
                // bars twice as long as the outer diameter so that they reach past the ring.
                // Moving and turning come last, while the bars can still be plain upright
                // rectangles.
                ClipperLib::Paths ring{fab::CirclePolygon({0, 0}, outer / 2)};
                fab::Combine(ring, {fab::CirclePolygon({0, 0}, inner / 2)}, false);
                fab::Combine(ring, {RectPolygon(0, 0, outer * 2, gap), RectPolygon(0, 0, gap, outer * 2)},
                             false);
                for (const ClipperLib::Path& p : ring) {
                    ClipperLib::Path moved;
                    for (const ClipperLib::IntPoint& q : p) {
                        const TFabPoint f = fab::FromInt(q);
                        moved.push_back(fab::ToInt(Rotated({c.x + f.x, c.y + f.y}, v[6])));
                    }
                    piece.push_back(moved);
                }
                // Added here rather than below, because the common step reads an exposure from
                // v[1] and a thermal has its centre there.
                fab::Combine(shape, piece, true);
                continue;  // always exposed
            }
            default:
                throw TFail{"macro primitive " + std::to_string(code) + " is not supported"};
        }
        // An exposed primitive is joined to the shape and an unexposed one is cut from it. The
        // order of the body matters: a cut takes away only what earlier primitives made, and a
        // later one can fill it again.
        fab::Combine(shape, piece, on);
    }
    return shape;
}

// ---------------------------------------------------------------- apertures

struct TAperture {
    char kind = 'C';  // C R O P, M (macro), B (block)
    // Lengths are in millimetres, the rotation in degrees. C uses w alone, as its diameter, and
    // for P it is the diameter through the vertices; R and O use both sizes. A hole of 0 means
    // none.
    double w = 0, h = 0, hole = 0, rotation = 0;
    int vertices = 0;
    ClipperLib::Paths shape;  // M, and C R O P with a hole: the flash's area
    // The shape's areas about the origin, made once for all its flashes.
    std::vector<std::vector<TFabPoint>> chains;
    // The items of a B aperture, placed about the block's own origin. Flash copies them and adds
    // the flash point.
    std::vector<TFabItem> block;
};

// How coordinates written as bare digits are read. Until set is true Coordinate refuses them, so
// the default digit counts do not silently scale a drawing. The count of integer digits matters
// only when trailing zeros are left out, for the padding.
struct TFormat {
    bool set = false;
    bool trailingOmitted = false;  // 'T': trailing zeros left out
    bool incremental = false;
    int integer = 2, decimals = 4;
};

// Run cuts the bytes into words and extended commands. Extended commands change the state; Word
// gathers the codes of a word and hands its operation to Operate, which goes on to Draw or Flash.
// Finished items pass through Emit into Sink. One object reads one file, and the bytes must
// outlive it, as command_ may point into them even after a failure.
class TGerberReader {
public:
    TGerberReader(std::string_view bytes, std::string name, TFabPicture& picture)
        : bytes_(bytes), name_(std::move(name)), picture_(picture) {}

    void Run();
    // "name:line: command: " of the command being run.
    std::string Where() const {
        return name_ + ":" + std::to_string(line_) + ": " + std::string(command_) + ": ";
    }

private:
    // Cutting the file into commands.
    void ExtendedBlock(std::string_view block, int line);
    void Extended(std::string_view command);
    void Word(std::string_view word);

    // Extended commands.
    void Format(std::string_view c);
    void DefineAperture(std::string_view c);
    void BeginMacro(std::string_view c);
    void StepRepeat(std::string_view c);
    void ApertureBlock(std::string_view c);

    // Drawing.
    double Coordinate(std::string_view digits) const;
    void Operate(int d, std::optional<double> x, std::optional<double> y, std::optional<double> i,
                 std::optional<double> j);
    void Draw(TFabPoint from, TFabPoint to, std::optional<double> i, std::optional<double> j);
    void Flash(TFabPoint at);
    void CloseContour();
    // G37: the region's contours become areas.
    void EndRegion();
    void Emit(TFabItem item);
    bool ArcCentre(TFabPoint from, TFabPoint to, double i, double j, TFabPoint& centre, double& sweep) const;
    void Warn(const std::string& what);
    void Check(TFabPoint p) const;
    // The list that drawing goes to: the innermost open block, or the picture when none is open.
    // Indices such as strokeIndex_ and TRepeat::start count within one such list, and a reference
    // obtained here must not be kept over the opening or closing of a block.
    std::vector<TFabItem>& Sink() { return blocks_.empty() ? picture_.items : blocks_.back().second; }

    std::string_view bytes_;
    std::string name_;
    TFabPicture& picture_;
    int line_ = 1;
    // The command being run, for messages: in the file, in word_ or in
    // commandText_.
    std::string_view command_;
    // Members rather than locals, because Where() reads command_ after an exception has already
    // left Run.
    std::string word_, commandText_;

    TFormat format_;
    // Applied as each value is read, so a change of unit affects later values only; points and
    // apertures already stored are in millimetres.
    double scale_ = 25.4;  // file unit in mm
    bool unitsSet_ = false;
    // Deprecated image parameters.
    double offsetA_ = 0, offsetB_ = 0, scaleA_ = 1, scaleB_ = 1;
    bool mirrorA_ = false, mirrorB_ = false;

    std::map<int, TAperture> apertures_;
    std::map<int, std::string> unusable_;  // definitions that could not be read, and why
    std::map<std::string, std::vector<std::string>> macros_;
    // While this has a name, Extended stores what it gets as lines of that macro instead of
    // running it. It is emptied at both ends of a block, so a macro cannot run on past its closing
    // %.
    std::string openMacro_;  // within one extended block
    int current_ = -1;       // the selected aperture
    int lastD_ = 0;          // the operation code is modal in old files
    int interpolation_ = 1;  // 1 linear, 2 clockwise, 3 counter-clockwise
    bool multiQuadrant_ = false;
    bool clear_ = false;
    bool region_ = false;
    // The current point in millimetres, with the image parameters applied. Moves, draws and
    // flashes all leave it at their end point, inside a region too.
    TFabPoint point_;
    std::vector<TFabPoint> contour_;                      // the region contour being drawn
    std::vector<std::vector<TFabPoint>> regionContours_;  // those of this region drawn before
    // Only whether this is empty counts: when it is not, the next draw may go on with the item at
    // strokeIndex_, which holds the real chain. Clearing it is how other commands make the next
    // draw start a new stroke.
    std::vector<TFabPoint> stroke_;                       // the draw chain being extended
    int strokeAperture_ = -1;
    std::size_t strokeIndex_ = std::size_t(-1);  // its item in the sink
    // Counts through the whole file and never goes back, so copies made by flashes and by step and
    // repeat get numbers not used before.
    int nextGroup_ = 0;
    bool ended_ = false;
    bool warnedUnits_ = false;

    // Open aperture blocks: the code and the items drawn so far.
    std::vector<std::pair<int, std::vector<TFabItem>>> blocks_;
    // An open step and repeat: its cells and where its items began.
    struct TRepeat {
        long nx = 1, ny = 1;
        double dx = 0, dy = 0;
        std::size_t start = 0;
    };
    std::optional<TRepeat> repeat_;
};

// Keeps the first 50 warnings, so a file that repeats one oddity in every command does not build
// an endless list.
void TGerberReader::Warn(const std::string& what) {
    if (picture_.warnings.size() < 50)
        picture_.warnings.push_back(name_ + ":" + std::to_string(line_) + ": " + std::string(command_) +
                                    ": " + what);
}

void TGerberReader::Check(TFabPoint p) const {
    // Written as "not within" rather than "beyond", so that NaN, for which every comparison is
    // false, is refused too.
    if (!(std::fabs(p.x) <= kMaxFabCoordinateMm) || !(std::fabs(p.y) <= kMaxFabCoordinateMm))
        throw TFail{"coordinate more than 10 m from the origin"};
}

// Newlines are counted in three places: between commands here, inside a % block, and inside a
// word. A change to one of the branches must keep its count, or later messages name the wrong
// line.
void TGerberReader::Run() {
    std::size_t i = 0;
    const std::size_t n = bytes_.size();
    while (i < n && !ended_) {
        const char c = bytes_[i];
        if (c == '\n') {
            ++line_;
            ++i;
            continue;
        }
        if (Space(c)) {
            ++i;
            continue;
        }
        const int startLine = line_;
        if (c == '%') {
            // The closing % is looked for first, so that a '*' inside the block ends a command of
            // the block and not a word of the main loop.
            const std::size_t end = bytes_.find('%', i + 1);
            if (end == std::string_view::npos) {
                command_ = bytes_.substr(i, 16);
                throw TFail{"extended command without its closing %"};
            }
            const std::string_view block = bytes_.substr(i + 1, end - i - 1);
            line_ = startLine;
            ExtendedBlock(block, startLine);
            line_ = startLine + int(std::count(block.begin(), block.end(), '\n'));
            i = end + 1;
            continue;
        }
        // One pass to the closing * notes any white space on the way.
        std::size_t end = i;
        bool spaced = false;
        while (end < n && bytes_[end] != '*') spaced |= Space(bytes_[end++]);
        if (end == n) {
            command_ = bytes_.substr(i, 16);
            throw TFail{"command without its closing *"};
        }
        // Most commands hold no white space: they are read where they lie.
        std::string_view word = bytes_.substr(i, end - i);
        if (spaced) {
            // White space inside a word is dropped, so "X100", a line break and "Y200D01*" reads
            // as X100Y200D01. Its newlines are still counted.
            word_.clear();
            for (const char b : word) {
                if (b == '\n') ++line_;
                if (!Space(b)) word_ += b;
            }
            word = word_;
        }
        const int after = line_;
        line_ = startLine;
        command_ = word.substr(0, 40);
        Word(word);
        line_ = after;
        i = end + 1;
    }
    // Only a warning, because a command cut off in the middle has already thrown above: what was
    // read up to here consists of complete commands.
    if (!ended_) {
        command_ = "end of file";
        Warn("no M02 at the end: the file may be cut short");
    }
    // An error, since the items of an open block are still in blocks_ and have not become an
    // aperture.
    if (!blocks_.empty()) throw TFail{"aperture block not closed"};
    // A step and repeat still open at the end is closed as a bare SR would close it; without this
    // only its first cell would be in the picture. command_ is set so that a failure while copying
    // names it.
    if (repeat_) {
        command_ = "%SR";
        StepRepeat("SR");
    }
}

// One pair of % signs may hold several commands, as in "%FSLAX24Y24*MOIN*%", each run in turn. For
// a macro the first command gives the name and the rest of the block is its body. Line breaks
// inside a command are removed; a last command without its '*' ends at the block's end.
void TGerberReader::ExtendedBlock(std::string_view block, int line) {
    openMacro_.clear();
    std::size_t start = 0;
    int l = line;
    while (start < block.size()) {
        std::size_t end = block.find('*', start);
        if (end == std::string_view::npos) end = block.size();
        std::string command;
        const int commandLine = l;
        for (std::size_t k = start; k < end; ++k) {
            if (block[k] == '\n') ++l;
            if (block[k] != '\n' && block[k] != '\r') command += block[k];
        }
        start = end + 1;
        const std::string trimmed = Trim(command);
        if (trimmed.empty()) continue;
        line_ = commandLine;
        commandText_ = "%" + trimmed.substr(0, 40);
        command_ = commandText_;
        Extended(trimmed);
    }
    openMacro_.clear();
}

// Chooses by the first two letters. An open macro comes first, because a body line must be stored
// as text: its values depend on the parameters of each aperture, so DefineAperture evaluates it
// later, and mistakes in a body are reported at the definition that uses it.
void TGerberReader::Extended(std::string_view c) {
    if (!openMacro_.empty()) {
        macros_[openMacro_].push_back(std::string(c));
        return;
    }
    const std::string_view code = c.substr(0, 2);
    if (code == "FS") return Format(c);
    if (code == "MO") {
        if (c == "MOMM")
            scale_ = 1.0;
        else if (c == "MOIN")
            scale_ = 25.4;
        else
            throw TFail{"unit must be MM or IN"};
        unitsSet_ = true;
        return;
    }
    if (code == "AD") return DefineAperture(c);
    if (code == "AM") return BeginMacro(c);
    if (code == "LP") {
        if (c == "LPD")
            clear_ = false;
        else if (c == "LPC")
            clear_ = true;
        else
            throw TFail{"polarity must be D or C"};
        // An item has one polarity for its whole chain, so a draw after the change must start a
        // new item.
        stroke_.clear();
        return;
    }
    if (code == "SR") return StepRepeat(c);
    if (code == "AB") return ApertureBlock(c);
    if (code == "TF") {
        // The 16 characters are the prefix with its comma, so what is kept starts at the first
        // field, such as "Copper,L1,Top". If the attribute comes more than once, the last one
        // stays.
        if (c.substr(0, 16) == "TF.FileFunction,") picture_.fileFunction = std::string(c.substr(16));
        return;
    }
    if (code == "TA" || code == "TO" || code == "TD") return;  // attributes change nothing drawn
    if (code == "IN" || code == "LN") return;                  // names only
    if (code == "IP") {
        if (c == "IPNEG") Warn("negative image polarity is ignored: the picture is read as positive");
        return;
    }
    if (code == "OF") {
        offsetA_ = offsetB_ = 0;
        // Walks over axis letter and number in turn: "OFA1.5B2" gives A the text "1.5" and B the
        // text "2". The values stay in the file's unit, and Operate turns them into millimetres.
        std::size_t k = 2;
        while (k < c.size()) {
            const char axis = c[k++];
            std::size_t e = k;
            while (e < c.size() && c[e] != 'A' && c[e] != 'B') ++e;
            double v = 0;
            try {
                v = std::stod(std::string(c.substr(k, e - k)));
            } catch (...) {
                throw TFail{"bad offset"};
            }
            (axis == 'A' ? offsetA_ : offsetB_) = v;
            k = e;
        }
        if (offsetA_ != 0 || offsetB_ != 0) Warn("deprecated image offset applied");
        return;
    }
    if (code == "MI") {
        mirrorA_ = c.find("A1") != std::string_view::npos;
        mirrorB_ = c.find("B1") != std::string_view::npos;
        if (mirrorA_ || mirrorB_) Warn("deprecated image mirroring applied");
        return;
    }
    if (code == "SF") {
        scaleA_ = scaleB_ = 1;
        std::size_t k = 2;
        while (k < c.size()) {
            const char axis = c[k++];
            std::size_t e = k;
            while (e < c.size() && c[e] != 'A' && c[e] != 'B') ++e;
            double v = 1;
            try {
                v = std::stod(std::string(c.substr(k, e - k)));
            } catch (...) {
                throw TFail{"bad scale factor"};
            }
            // Zero would collapse the picture to a line or a point, and the written form also
            // refuses NaN.
            if (!(v > 0 && v < 1000)) throw TFail{"scale factor out of range"};
            (axis == 'A' ? scaleA_ : scaleB_) = v;
            k = e;
        }
        if (scaleA_ != 1 || scaleB_ != 1) Warn("deprecated scale factor applied");
        return;
    }
    if (code == "AS") {
        if (c != "ASAXBY") throw TFail{"axis select other than AXBY is not supported"};
        return;
    }
    if (code == "IR") {
        if (c != "IR0") throw TFail{"image rotation is not supported"};
        return;
    }
    // Among these, LM, LR and LS mirror, rotate and scale apertures. Passing over them would give
    // a picture with wrong shapes, so reading stops instead.
    if (code == "IO" || code == "IJ" || code == "KO" || code == "LM" || code == "LR" || code == "LS")
        throw TFail{"not supported"};
    Warn("unknown extended command ignored");
}

// "FSLAX24Y24" gives 2 integer and 4 decimal digits. The X pair serves both axes. The result
// replaces format_ as a whole at the end, so a refused format changes nothing and an accepted one
// also resets the incremental flag unless it has an I.
void TGerberReader::Format(std::string_view c) {
    // FS, L or T (or D, taken as L), A or I, then X and Y digit pairs;
    // old N, G, D, M digit fields are passed over.
    TFormat f;
    std::size_t k = 2;
    for (; k < c.size() && c[k] != 'X'; ++k) {
        if (c[k] == 'T') f.trailingOmitted = true;
        if (c[k] == 'I') f.incremental = true;
        // Skips the digit that follows the letter as well, so it is not taken for part of the
        // format.
        if (c[k] == 'N' || c[k] == 'G' || c[k] == 'D' || c[k] == 'M') ++k;
    }
    if (k + 2 >= c.size() || !std::isdigit((unsigned char)c[k + 1]) || !std::isdigit((unsigned char)c[k + 2]))
        throw TFail{"coordinate format needs X and two digits"};
    f.integer = c[k + 1] - '0';
    f.decimals = c[k + 2] - '0';
    if (f.integer > 8 || f.decimals > 8 || f.decimals < 1) throw TFail{"coordinate format out of range"};
    f.set = true;
    format_ = f;
    if (f.incremental) Warn("incremental coordinates are deprecated");
}

// With the 2.4 format, "15000" is 15000 / 10000 = 1.5, or 38.1 mm in an inch file. With trailing
// zeros left out, "015" is first filled up to six digits, 015000, and gives the same 1.5. A value
// with a decimal point is taken as written and needs no format.
double TGerberReader::Coordinate(std::string_view digits) const {
    if (digits.empty() || digits.size() > 20) throw TFail{"bad coordinate \"" + std::string(digits) + "\""};
    double value = 0;
    // Digits after an optional sign, as the format reads them; anything
    // else must be a number with a decimal point.
    const bool negative = digits[0] == '-';
    const std::string_view d = digits.substr(negative || digits[0] == '+' ? 1 : 0);
    if (d.empty() || !std::all_of(d.begin(), d.end(), Digit)) {
        if (digits.find('.') == std::string_view::npos)
            throw TFail{"bad coordinate \"" + std::string(digits) + "\""};
        try {
            value = std::stod(std::string(digits));
        } catch (...) {
            throw TFail{"bad coordinate \"" + std::string(digits) + "\""};
        }
    } else {
        if (!format_.set) throw TFail{"coordinate before the format (%FS)"};
        std::size_t count = d.size();
        if (format_.trailingOmitted)
            count = std::max(count, std::size_t(format_.integer) + std::size_t(format_.decimals));
        if (count <= 15) {
            // Exact in a double, as the digits read as one number would be.
            std::int64_t n = 0;
            for (const char c : d) n = n * 10 + (c - '0');
            for (std::size_t pad = d.size(); pad < count; ++pad) n *= 10;
            value = double(n);
        } else {
            // Up to 20 digits can come here, more than a 64-bit integer can hold, so the text
            // itself is converted.
            std::string padded(d);
            padded.append(count - d.size(), '0');
            value = std::stod(padded);
        }
        // The format allows 1 to 8 decimals; each power is exact in a double.
        static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
        value /= kPowersOfTen[std::clamp(format_.decimals, 0, 8)];
        if (negative) value = -value;
    }
    const double mm = value * scale_;
    if (!(std::fabs(mm) <= kMaxFabCoordinateMm)) throw TFail{"coordinate more than 10 m from the origin"};
    return mm;
}

// The shape is worked out here, once, in millimetres; Flash then only moves it. A macro must
// therefore be defined before the aperture that names it, and redefining the macro later does not
// change apertures already made. A new definition replaces an older one with the same number.
void TGerberReader::DefineAperture(std::string_view c) {
    // ADD<code><template>[,<params separated by X>]
    std::size_t k = 2;
    if (k >= c.size() || c[k] != 'D') throw TFail{"aperture definition needs D and a number"};
    ++k;
    const std::size_t digits = k;
    while (k < c.size() && std::isdigit((unsigned char)c[k])) ++k;
    // At most nine digits, so the number fits an int. Lower numbers are kept for operations such
    // as D01 to D03.
    if (k == digits || k - digits > 9) throw TFail{"aperture definition needs a number"};
    const int code = std::stoi(std::string(c.substr(digits, k - digits)));
    if (code < 10) throw TFail{"aperture numbers start at 10"};
    const std::size_t comma = c.find(',', k);
    const std::string name(c.substr(k, comma == std::string_view::npos ? std::string_view::npos : comma - k));
    std::vector<double> params;
    if (comma != std::string_view::npos) {
        std::vector<std::string> fields = Split(c.substr(comma + 1), 'X');
        // "0.5X" splits into "0.5" and an empty field, which is dropped. A single empty field
        // stays and is then reported as a bad parameter.
        if (fields.size() > 1 && Trim(fields.back()).empty()) fields.pop_back();  // a stray trailing X
        for (const std::string& field : fields) {
            const std::string p = Trim(field);
            try {
                std::size_t used = 0;
                params.push_back(std::stod(p, &used));
                // stod stops quietly at text it cannot use: for "1.5mm" it uses 3 of 5 characters.
                // The throw sends that case through the same handler as stod's own failures.
                if (used != p.size()) throw 0;
            } catch (...) {
                // Refused only when used: some programs write definitions
                // they never use that no reader could make sense of.
                const std::string why = "bad aperture parameter \"" + p + "\"";
                Warn(why + ": D" + std::to_string(code) + " cannot be used");
                unusable_[code] = why;
                // An earlier aperture with this number must go too, or selecting the number would
                // draw with the old shape instead of reporting the reason.
                apertures_.erase(code);
                return;
            }
            if (!std::isfinite(params.back()) || std::fabs(params.back()) * scale_ > kMaxFabCoordinateMm)
                throw TFail{"aperture parameter out of range"};
        }
    }
    TAperture a;
    const auto param = [&](std::size_t i, double fallback) {
        return i < params.size() ? params[i] : fallback;
    };
    if (name == "C" || name == "R" || name == "O" || name == "P") {
        a.kind = name[0];
        if (params.empty()) throw TFail{"aperture " + name + " needs its size"};
        // Polygons are exempt because their third parameter is a rotation, which may well be
        // negative.
        for (double p : params)
            if (p < 0 && name != "P") throw TFail{"negative aperture size"};
        if (a.kind == 'C') {
            a.w = param(0, 0) * scale_;
            a.hole = param(1, 0) * scale_;
        } else if (a.kind == 'P') {
            a.w = param(0, 0) * scale_;
            a.vertices = int(param(1, 0));
            a.rotation = param(2, 0);
            a.hole = param(3, 0) * scale_;
            if (a.vertices < 3 || a.vertices > 12) throw TFail{"polygon aperture needs 3 to 12 vertices"};
        } else {
            // Old files give a square by one size.
            a.w = param(0, 0) * scale_;
            a.h = param(1, param(0, 0)) * scale_;
            a.hole = param(2, 0) * scale_;
        }
        if (a.hole > 0) {
            // A flash with a hole is one area: the outline less the hole.
            ClipperLib::Paths outer;
            if (a.kind == 'C') outer.push_back(fab::CirclePolygon({0, 0}, a.w / 2));
            if (a.kind == 'R') outer.push_back(RectPolygon(0, 0, a.w, a.h));
            if (a.kind == 'O') {
                // r is the radius of the rounded ends, (dx, dy) the distance from the middle to
                // their centres. For 4 by 2, r is 1, dx is 1 and dy is 0: a 2 by 2 rectangle and
                // discs at (-1, 0) and (1, 0), while the other rectangle has no height. One of dx
                // and dy is 0 for each size, so the two rectangles serve the wide and the tall
                // case.
                const double r = std::min(a.w, a.h) / 2;
                const double dx = a.w / 2 - r, dy = a.h / 2 - r;
                outer.push_back(RectPolygon(0, 0, 2 * dx, 2 * dy + 2 * r));
                outer.push_back(RectPolygon(0, 0, 2 * dx + 2 * r, 2 * dy));
                outer.push_back(fab::CirclePolygon({-dx, -dy}, r));
                outer.push_back(fab::CirclePolygon({dx, dy}, r));
                fab::Combine(outer, {}, true);
            }
            if (a.kind == 'P') {
                ClipperLib::Path p;
                for (int v = 0; v < a.vertices; ++v) {
                    const double ang = (a.rotation + 360.0 * v / a.vertices) * std::numbers::pi / 180;
                    p.push_back(fab::ToInt({a.w / 2 * std::cos(ang), a.w / 2 * std::sin(ang)}));
                }
                outer.push_back(p);
            }
            fab::Combine(outer, {fab::CirclePolygon({0, 0}, a.hole / 2)}, false);
            a.shape = outer;
        }
    } else {
        const auto macro = macros_.find(name);
        if (macro == macros_.end()) throw TFail{"aperture template \"" + name + "\" is not defined"};
        a.kind = 'M';
        // The parameters go in as the file's own numbers; EvaluateMacro applies the unit to
        // lengths only, so that counts and angles stay as they are.
        a.shape = EvaluateMacro(macro->second, params, scale_);
    }
    if (!a.shape.empty()) a.chains = fab::AreaChains(a.shape);
    // A readable definition makes the number usable again after an earlier bad one.
    unusable_.erase(code);
    apertures_[code] = std::move(a);
}

void TGerberReader::BeginMacro(std::string_view c) {
    const std::string name = Trim(c.substr(2));
    if (name.empty()) throw TFail{"macro without a name"};
    if (macros_.size() > 10'000) throw TFail{"too many macros"};
    // A macro defined again under the same name starts with an empty body, instead of adding to
    // the old one.
    macros_[name].clear();
    openMacro_ = name;
}

// Ends the open step and repeat, if there is one, and then opens the next. A bare "SR" only ends.
// The copies are made at the end because only then are the block's items known. Clearing the
// stroke keeps a draw from extending a chain across either border.
void TGerberReader::StepRepeat(std::string_view c) {
    stroke_.clear();
    if (repeat_) {
        // The block ends: its items, copied to every other cell.
        const TRepeat r = *repeat_;
        repeat_.reset();
        std::vector<TFabItem>& sink = Sink();
        // Fixed before the copying starts, so the loops run over the first cell's items and not
        // over the copies that are being appended.
        const std::size_t end = sink.size();
        if ((end - r.start) * std::size_t(r.nx * r.ny) > kMaxFabItems)
            throw TFail{"step and repeat makes too many objects"};
        // X is the outer loop and the items already drawn are cell (0, 0). With X3Y2I5J4 the
        // copies are moved by (0, 4), (5, 0), (5, 4), (10, 0) and (10, 4), in that order.
        for (long a = 0; a < r.nx; ++a)
            for (long b = 0; b < r.ny; ++b) {
                if (a == 0 && b == 0) continue;
                const double dx = double(a) * r.dx, dy = double(b) * r.dy;
                std::map<int, int> groups;  // fresh numbers per cell
                for (std::size_t k = r.start; k < end; ++k) {
                    // A copy by value, not a reference: push_back below can move the whole list to
                    // new memory.
                    TFabItem item = sink[k];
                    for (TFabPoint& p : item.chain) p = {p.x + dx, p.y + dy};
                    item.centre = {item.centre.x + dx, item.centre.y + dy};
                    if (item.group >= 0) {
                        // Pieces of one flash stay together in their cell but apart from other
                        // cells. If two pieces share group 3 and nextGroup_ is 7, the first takes
                        // 7, the second finds 7 in the map, and in the next cell both get 8.
                        const auto [at, fresh] = groups.emplace(item.group, nextGroup_);
                        if (fresh) ++nextGroup_;
                        item.group = at->second;
                    }
                    Check(item.centre);
                    sink.push_back(std::move(item));
                }
            }
    }
    if (c == "SR") return;
    long nx = 1, ny = 1;
    double dx = 0, dy = 0;
    std::size_t k = 2;
    while (k < c.size()) {
        const char axis = c[k++];
        std::size_t e = k;
        while (e < c.size() && std::isalpha((unsigned char)c[e]) == 0) ++e;
        const std::string v(c.substr(k, e - k));
        double value = 0;
        try {
            value = std::stod(v);
        } catch (...) {
            throw TFail{"bad step and repeat value \"" + v + "\""};
        }
        if (!std::isfinite(value)) throw TFail{"bad step and repeat value"};
        // Converting a double that is out of a long's range is undefined, so such values become -1
        // and are refused below together with counts under 1.
        if (axis == 'X') nx = value < 1 || value > 1e9 ? -1 : long(value);
        if (axis == 'Y') ny = value < 1 || value > 1e9 ? -1 : long(value);
        if (axis == 'I') dx = value * scale_;
        if (axis == 'J') dy = value * scale_;
        k = e;
    }
    if (nx < 1 || ny < 1) throw TFail{"step and repeat needs at least one cell each way"};
    if (nx * ny > kMaxStepRepeatCells) throw TFail{"step and repeat over 10 000 cells"};
    if (std::fabs(dx * double(nx)) > kMaxFabCoordinateMm || std::fabs(dy * double(ny)) > kMaxFabCoordinateMm)
        throw TFail{"step and repeat reaches more than 10 m"};
    // A single cell needs no copies, so nothing is opened, and a bare SR that follows has nothing
    // to end.
    if (nx == 1 && ny == 1) return;
    repeat_ = TRepeat{nx, ny, dx, dy, Sink().size()};
}

// With a number it opens a block, bare it closes the innermost one. While a block is open Sink()
// gives its list, so drawing commands work unchanged inside it. The stroke is cleared because its
// index belongs to the list in use before.
void TGerberReader::ApertureBlock(std::string_view c) {
    stroke_.clear();
    if (c == "AB") {
        if (blocks_.empty()) throw TFail{"aperture block end without its start"};
        auto [code, items] = std::move(blocks_.back());
        blocks_.pop_back();
        TAperture a;
        a.kind = 'B';
        a.block = std::move(items);
        // The number gets its new contents only when the block closes, so a block cannot flash the
        // items it is still gathering.
        apertures_[code] = std::move(a);
        return;
    }
    if (c.size() < 4 || c[2] != 'D') throw TFail{"aperture block needs D and a number"};
    const std::string digits(c.substr(3));
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        throw TFail{"aperture block needs a number"};
    if (int(blocks_.size()) >= kMaxBlockDepth) throw TFail{"aperture blocks nested too deeply"};
    blocks_.emplace_back(std::stoi(digits), std::vector<TFabItem>{});
}

// Codes take effect in the order they stand, but the operation waits until the end of the word. In
// "G01X100Y200D01" linear mode is set, X and Y are read, and D01 then draws with both. Coordinates
// go through Coordinate at once, so a unit or format change applies only from its place in the
// word.
void TGerberReader::Word(std::string_view w) {
    if (w.empty()) return;
    if (w[0] == 'G' && (w.substr(1, 2) == "04" || (w.substr(1, 1) == "4" && (w.size() == 2 || !Digit(w[2])))))
        return;  // a comment: G04, or G4 not followed by a digit
    std::optional<double> x, y, i, j;
    int d = -1;
    std::size_t k = 0;
    while (k < w.size()) {
        const char letter = w[k] >= 'a' && w[k] <= 'z' ? char(w[k] - 'a' + 'A') : w[k];
        ++k;
        std::size_t e = k;
        while (e < w.size() && (Digit(w[e]) || w[e] == '+' || w[e] == '-' || w[e] == '.')) ++e;
        const std::string_view value = w.substr(k, e - k);
        k = e;
        if (letter == 'X' || letter == 'Y' || letter == 'I' || letter == 'J') {
            const double v = Coordinate(value);
            (letter == 'X' ? x : letter == 'Y' ? y : letter == 'I' ? i : j) = v;
            continue;
        }
        if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), Digit))
            throw TFail{std::string("bad ") + letter + " code"};
        // Nine digits at most were let through, so this cannot overflow.
        int n = 0;
        for (const char c : value) n = n * 10 + (c - '0');
        if (letter == 'G') {
            switch (n) {
                case 1:
                case 2:
                case 3:
                    interpolation_ = n;
                    break;
                case 36:
                    if (region_) throw TFail{"region inside a region"};
                    // Region edges form a contour, not a stroke, so the draw chain ends here.
                    stroke_.clear();
                    region_ = true;
                    contour_.clear();
                    break;
                case 37:
                    if (!region_) throw TFail{"region end without its start"};
                    EndRegion();
                    region_ = false;
                    break;
                case 74:
                    multiQuadrant_ = false;
                    break;
                case 75:
                    multiQuadrant_ = true;
                    break;
                case 70:
                    scale_ = 25.4;
                    unitsSet_ = true;
                    break;
                case 71:
                    scale_ = 1.0;
                    unitsSet_ = true;
                    break;
                case 90:
                    format_.incremental = false;
                    break;
                case 91:
                    format_.incremental = true;
                    break;
                case 54:
                case 55:
                    break;  // aperture selection and flash preparation: nothing of their own
                default:
                    throw TFail{"G" + std::to_string(n) + " is not supported"};
            }
        } else if (letter == 'D') {
            if (n >= 10) {
                if (apertures_.find(n) == apertures_.end()) {
                    // A definition that could not be read was only warned about; selecting it is
                    // what makes the reading fail, with the reason noted then.
                    const auto bad = unusable_.find(n);
                    if (bad != unusable_.end())
                        throw TFail{"aperture D" + std::to_string(n) + " cannot be used: " + bad->second};
                    throw TFail{"aperture D" + std::to_string(n) + " is not defined"};
                }
                if (region_) throw TFail{"aperture selected inside a region"};
                current_ = n;
                stroke_.clear();
            } else if (n >= 1 && n <= 3) {
                d = n;
            } else {
                throw TFail{"D" + std::to_string(n) + " is not an operation"};
            }
        } else if (letter == 'M') {
            if (n == 2 || n == 0 || n == 1) {
                // This stops Run after the current word, so codes left in the same word still run.
                // M01 is accepted and does nothing.
                if (n == 2 || n == 0) ended_ = true;
            } else {
                throw TFail{"M" + std::to_string(n) + " is not supported"};
            }
        } else if (letter == 'N') {
            // a sequence number
        } else {
            throw TFail{std::string("unknown code ") + letter};
        }
    }
    if (d < 0 && (x || y || i || j)) {
        // The operation is modal in old files; before the first one the
        // exposure is off, so bare coordinates only move.
        d = lastD_ == 0 ? 2 : lastD_;
    }
    if (d > 0) {
        lastD_ = d;
        Operate(d, x, y, i, j);
    }
}

// Turns the word's coordinates into the end point, then moves, flashes or draws. An axis that is
// not given keeps its last value. point_ is updated before the drawing, so Draw gets the start
// point as an argument and must not take it from the member.
void TGerberReader::Operate(int d, std::optional<double> x, std::optional<double> y, std::optional<double> i,
                            std::optional<double> j) {
    // Deprecated image parameters first: scale, then mirror, then offset.
    const auto map = [&](double v, bool isX) {
        // For example, 10 mm with a scale of 2, mirrored and with an offset of 1 inch: 20, then
        // -20, then -20 + 25.4 = 5.4 mm. The offset is multiplied by scale_ because it was kept in
        // the file's unit.
        v *= isX ? scaleA_ : scaleB_;
        if (isX ? mirrorA_ : mirrorB_) v = -v;
        return v + (isX ? offsetA_ : offsetB_) * scale_;
    };
    TFabPoint to = point_;
    if (format_.incremental) {
        // Only the step is scaled and mirrored. Adding the offset here would add it again with
        // each step.
        if (x) to.x += *x * scaleA_ * (mirrorA_ ? -1 : 1);
        if (y) to.y += *y * scaleB_ * (mirrorB_ ? -1 : 1);
    } else {
        if (x) to.x = map(*x, true);
        if (y) to.y = map(*y, false);
    }
    if (i) *i *= scaleA_ * (mirrorA_ ? -1 : 1);
    if (j) *j *= scaleB_ * (mirrorB_ ? -1 : 1);
    Check(to);
    if (!unitsSet_ && !warnedUnits_) {
        warnedUnits_ = true;
        Warn("no unit given (%MO): inches assumed");
    }
    const TFabPoint from = point_;
    point_ = to;
    if (d == 2) {
        stroke_.clear();
        if (region_) {
            // A move inside a region finishes the contour drawn so far and starts another at the
            // new point, so one region statement can hold several contours.
            CloseContour();
            contour_ = {to};
        }
        return;
    }
    if (d == 3) {
        if (region_) throw TFail{"flash inside a region"};
        stroke_.clear();
        return Flash(to);
    }
    Draw(from, to, i, j);
}

// Gives the centre and the signed sweep, positive for anticlockwise. In multi-quadrant mode the
// offsets name the centre directly. In single-quadrant mode they have no sign, so the four
// possible centres are tried, and the result is false when none gives an arc of at most a quarter
// turn.
bool TGerberReader::ArcCentre(TFabPoint from, TFabPoint to, double i, double j, TFabPoint& centre,
                              double& sweep) const {
    const bool ccw = interpolation_ == 3;
    const double twoPi = 2 * std::numbers::pi;
    // Equal end points mean a full circle in multi-quadrant mode but an arc of nothing in
    // single-quadrant mode, where a full turn is not possible.
    const bool full = std::hypot(to.x - from.x, to.y - from.y) < 1e-9;
    // The sweep from from to to about c in the arc's direction, in (0, 2 pi].
    const auto sweepAbout = [&](TFabPoint c) {
        const double a0 = std::atan2(from.y - c.y, from.x - c.x), a1 = std::atan2(to.y - c.y, to.x - c.x);
        // Anticlockwise from 90 to 0 degrees the difference is -90, and one added turn makes it
        // 270. A difference of about zero likewise becomes a full turn.
        double s = ccw ? a1 - a0 : a0 - a1;
        while (s <= 1e-12) s += twoPi;
        while (s > twoPi) s -= twoPi;
        return s;
    };
    if (multiQuadrant_) {
        centre = {from.x + i, from.y + j};
        const double s = full ? twoPi : sweepAbout(centre);
        sweep = ccw ? s : -s;
        return true;
    }
    // Single quadrant: the offsets are unsigned; the centre is the one whose
    // arc spans at most a quarter turn and fits both ends best.
    double best = -1;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2) {
            // Anticlockwise from (1, 0) to (0, 1) with I = 1 and J = 0, the candidates are (0, 0)
            // and (2, 0). About the first the sweep is a quarter turn and both radii are 1. About
            // the second it would be nearly a full turn, so that one is dropped.
            const TFabPoint c{from.x + sx * std::fabs(i), from.y + sy * std::fabs(j)};
            const double s = full ? 0.0 : sweepAbout(c);
            // The small allowance lets through quarter arcs whose rounded coordinates make them
            // slightly longer than 90 degrees.
            if (s > std::numbers::pi / 2 + 1e-3) continue;
            const double misfit =
                std::fabs(std::hypot(from.x - c.x, from.y - c.y) - std::hypot(to.x - c.x, to.y - c.y));
            if (best < 0 || misfit < best) {
                best = misfit;
                centre = c;
                sweep = ccw ? s : -s;
            }
        }
    return best >= 0;
}

// Inside a region the segment extends the contour and needs no aperture. Otherwise a round pen
// makes or lengthens a stroke, and so does a rectangle along an arc, while a rectangle along a
// line becomes a square-ended stroke or the area it sweeps. Other aperture kinds are refused.
void TGerberReader::Draw(TFabPoint from, TFabPoint to, std::optional<double> i, std::optional<double> j) {
    const bool arc = interpolation_ != 1;
    TFabPoint centre;
    double sweep = 0;
    if (arc && !ArcCentre(from, to, i.value_or(0), j.value_or(0), centre, sweep))
        throw TFail{"no single-quadrant arc fits these points"};
    if (arc && std::hypot(from.x - centre.x, from.y - centre.y) < 1e-9) {
        if (std::hypot(to.x - from.x, to.y - from.y) > 1e-9)
            throw TFail{"arc of radius 0 between two points"};
        sweep = 0;  // an arc of nothing
    }
    const auto extend = [&](std::vector<TFabPoint>& chain) {
        if (arc && sweep != 0)
            AppendArc(chain, centre, sweep, to);
        else
            AppendLine(chain, to);
    };
    if (region_) {
        // A contour may begin without a move; it then starts at the current point.
        if (contour_.empty()) contour_ = {from};
        extend(contour_);
        // A contour grows outside Emit and its limit on items, so it needs a limit of its own. At
        // three points a segment this is about two million segments.
        if (contour_.size() > std::size_t(6'000'000)) throw TFail{"region contour too long"};
        return;
    }
    if (current_ < 0) throw TFail{"draw before any aperture was selected"};
    const TAperture& a = apertures_.at(current_);
    // Coordinates stay within 10 m, so the squares cannot overflow.
    const double dx = to.x - from.x, dy = to.y - from.y;
    // 1e-18 is the square of 1e-9 mm. A full circle also ends where it starts, so for an arc the
    // sweep decides.
    const bool dot = dx * dx + dy * dy < 1e-18 && (!arc || sweep == 0);
    if (a.kind == 'C' || (a.kind == 'R' && arc)) {
        if (a.kind == 'R') Warn("arc drawn with a rectangle aperture: drawn with square ends");
        const double width = a.kind == 'C' ? a.w : std::min(a.w, a.h);
        if (dot) {
            stroke_.clear();
            TFabItem item;
            item.kind = a.kind == 'C' ? TFabItem::Kind::Circle : TFabItem::Kind::Rect;
            item.centre = to;
            item.width = a.w;
            item.height = a.h;
            item.clear = clear_;
            if (a.w > 0) Emit(std::move(item));
            return;
        }
        if (width <= 0) return;  // a pen of no width draws nothing
        std::vector<TFabItem>& sink = Sink();
        // Lengthens the last stroke in place, so a run of draws becomes one chain with joined
        // corners instead of many short items. This holds together because moves, flashes, and
        // changes of aperture, polarity or block clear stroke_: whenever it is set, the chain ends
        // at this draw's start point.
        if (!stroke_.empty() && strokeAperture_ == current_ && strokeIndex_ < sink.size()) {
            extend(sink[strokeIndex_].chain);
            return;
        }
        TFabItem item;
        item.kind = TFabItem::Kind::Stroke;
        item.chain.reserve(4);  // one line, as most draws stay: no growing
        item.chain.push_back(from);
        extend(item.chain);
        item.width = width;
        item.squareCap = a.kind == 'R';
        item.clear = clear_;
        Emit(std::move(item));
        stroke_ = {to};
        strokeAperture_ = current_;
        strokeIndex_ = Sink().size() - 1;
        return;
    }
    if (a.kind != 'R') throw TFail{"draw with an aperture that is neither a circle nor a rectangle"};
    stroke_.clear();
    if (a.w <= 0 || a.h <= 0) return;
    TFabItem item;
    item.clear = clear_;
    if (dot) {
        item.kind = TFabItem::Kind::Rect;
        item.centre = to;
        item.width = a.w;
        item.height = a.h;
        Emit(std::move(item));
        return;
    }
    // Square ends reach half the width past each end, which is what a square pen covers along an
    // axis: 1 mm wide from (0, 0) to (5, 0) it fills x from -0.5 to 5.5. On a slanted line the
    // ends would turn with the line, so that case goes to the hull below.
    if (a.w == a.h && (from.x == to.x || from.y == to.y)) {
        // A square pen along an axis: a stroke with square ends.
        item.kind = TFabItem::Kind::Stroke;
        item.squareCap = true;
        item.width = a.w;
        item.chain = {from};
        AppendLine(item.chain, to);
        Emit(std::move(item));
        return;
    }
    // Otherwise the area the rectangle sweeps: the hull of its two places.
    const double hw = a.w / 2, hh = a.h / 2;
    std::vector<TFabPoint> corners;
    for (const TFabPoint p : {from, to})
        for (const TFabPoint d :
             {TFabPoint{-hw, -hh}, TFabPoint{hw, -hh}, TFabPoint{hw, hh}, TFabPoint{-hw, hh}})
            corners.push_back({p.x + d.x, p.y + d.y});
    // Sorted by x and then y, as the hull construction below needs.
    std::sort(corners.begin(), corners.end(),
              [](TFabPoint p, TFabPoint q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    std::vector<TFabPoint> hull;
    const auto cross = [](TFabPoint o, TFabPoint p, TFabPoint q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    // The first pass builds the lower side from left to right; the reversed list then gives the
    // upper side. base keeps the second pass from removing points of the first. Each pass drops
    // its last point, which is where the other begins. The <= also removes doubled points and
    // points along an edge. A 2 by 1 rectangle moved from (0, 0) to (4, 4) leaves six of the eight
    // corners.
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t base = hull.size();
        for (const TFabPoint& p : corners) {
            while (hull.size() >= base + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(corners.begin(), corners.end());
    }
    item.kind = TFabItem::Kind::Area;
    item.chain = {hull.front()};
    for (std::size_t k = 1; k < hull.size(); ++k) AppendLine(item.chain, hull[k]);
    AppendLine(item.chain, hull.front());
    Emit(std::move(item));
}

// A block aperture is copied item by item; an aperture with a prepared shape gives one area for
// each chain; plain ones become a circle, a rectangle or an outline built here. Everything is
// moved by the flash point.
void TGerberReader::Flash(TFabPoint at) {
    if (current_ < 0) throw TFail{"flash before any aperture was selected"};
    const TAperture& a = apertures_.at(current_);
    TFabItem item;
    item.clear = clear_;
    item.centre = at;
    if (a.kind == 'B') {
        // New numbers for each flash of the block, so pieces of one inner flash stay together
        // without joining those of another copy.
        std::map<int, int> groups;
        for (const TFabItem& source : a.block) {
            TFabItem copy = source;
            for (TFabPoint& p : copy.chain) p = {p.x + at.x, p.y + at.y};
            copy.centre = {copy.centre.x + at.x, copy.centre.y + at.y};
            Check(copy.centre);
            // Flashing a block with clear polarity swaps the polarity of its pieces: dark ones
            // cut, and clear ones become dark.
            if (clear_) copy.clear = !copy.clear;
            if (copy.group >= 0) {
                const auto [g, fresh] = groups.emplace(copy.group, nextGroup_);
                if (fresh) ++nextGroup_;
                copy.group = g->second;
            }
            Emit(std::move(copy));
        }
        return;
    }
    // The test for M makes a macro with an empty shape draw nothing here; its w and h are not set,
    // so the cases below have no meaning for it.
    if (!a.shape.empty() || a.kind == 'M') {
        // A number is taken only when there are several areas to hold together; a single area
        // keeps -1.
        const int group = a.chains.size() > 1 ? nextGroup_++ : -1;
        for (const std::vector<TFabPoint>& chain : a.chains) {
            TFabItem piece = item;
            piece.kind = TFabItem::Kind::Area;
            piece.chain = chain;
            for (TFabPoint& p : piece.chain) p = {p.x + at.x, p.y + at.y};
            piece.group = group;
            Emit(std::move(piece));
        }
        return;
    }
    if (a.w <= 0 || (a.kind != 'C' && a.kind != 'P' && a.h <= 0)) return;  // a flash of nothing
    if (a.kind == 'C' || (a.kind == 'O' && a.w == a.h)) {
        item.kind = TFabItem::Kind::Circle;
        item.width = a.w;
    } else if (a.kind == 'R') {
        item.kind = TFabItem::Kind::Rect;
        item.width = a.w;
        item.height = a.h;
    } else if (a.kind == 'O') {
        item.kind = TFabItem::Kind::Area;
        const bool wide = a.w > a.h;
        // The outline runs anticlockwise round the axis between the two end centres. For 3 by 1 at
        // the origin r is 0.5 and d is 1: from (-1, -0.5) to (1, -0.5), a half turn about (1, 0)
        // to (1, 0.5), back to (-1, 0.5), and a half turn about (-1, 0) to the start.
        const double r = std::min(a.w, a.h) / 2, d = std::fabs(a.w - a.h) / 2;
        const TFabPoint e1 = wide ? TFabPoint{at.x + d, at.y} : TFabPoint{at.x, at.y + d};
        const TFabPoint e0 = wide ? TFabPoint{at.x - d, at.y} : TFabPoint{at.x, at.y - d};
        const TFabPoint n{wide ? 0.0 : r, wide ? -r : 0.0};  // from the axis to the first side
        item.chain = {{e0.x + n.x, e0.y + n.y}};
        AppendLine(item.chain, {e1.x + n.x, e1.y + n.y});
        AppendArc(item.chain, e1, std::numbers::pi, {e1.x - n.x, e1.y - n.y});
        AppendLine(item.chain, {e0.x - n.x, e0.y - n.y});
        AppendArc(item.chain, e0, std::numbers::pi, {e0.x + n.x, e0.y + n.y});
    } else {  // P
        item.kind = TFabItem::Kind::Area;
        // One step more than there are vertices, to close the chain. The remainder gives the last
        // step the angle of the first, so both points are exactly equal; the angle plus 360
        // degrees could differ in the last bits.
        for (int v = 0; v <= a.vertices; ++v) {
            const double ang = (a.rotation + 360.0 * (v % a.vertices) / a.vertices) * std::numbers::pi / 180;
            const TFabPoint p{at.x + a.w / 2 * std::cos(ang), at.y + a.w / 2 * std::sin(ang)};
            if (v == 0)
                item.chain = {p};
            else
                AppendLine(item.chain, p);
        }
    }
    Emit(std::move(item));
}

// One segment already makes four points, so a shorter contour is just a start point without edges
// and is dropped. That happens at the first move of a region, and when two moves follow each
// other.
void TGerberReader::CloseContour() {
    if (contour_.size() >= 4) {
        const TFabPoint first = contour_.front(), last = contour_.back();
        if (std::hypot(first.x - last.x, first.y - last.y) > 1e-9) {
            Warn("region contour not closed: closed with a straight edge");
            AppendLine(contour_, first);
        }
        // Makes the last point exactly the first, since an Area's chain must end where it starts
        // and a gap up to 1e-9 passes the test above.
        contour_.back() = first;
        regionContours_.push_back(std::move(contour_));
    }
    contour_.clear();
}

// Each contour becomes at least one item of its own where needed, and all carry the region mark
// that CombineLeadingRegions looks for. The polarity is the one in force at the end of the region.
void TGerberReader::EndRegion() {
    CloseContour();
    std::vector<std::vector<TFabPoint>> contours = std::move(regionContours_);
    regionContours_.clear();
    TFabItem item;
    item.kind = TFabItem::Kind::Area;
    item.clear = clear_;
    item.region = true;
    for (std::vector<TFabPoint>& contour : contours) {
        // Each contour is filled on its own; holes are cut into it. A contour
        // that winds round a hole the same way as round its outline leaves
        // the hole empty in other readers, but a filled path (nonzero rule)
        // would fill it: such a contour becomes its even-odd area, holes
        // joined by cuts. Plain contours keep their arcs.
        const ClipperLib::Paths flat{fab::FlattenChain(contour)};
        // The cheap test first: it spares most plain outlines the two area computations below.
        if (fab::IsSimplePolygon(flat.front())) {
            // No edge meets another: both rules fill the same.
            TFabItem piece = item;
            piece.chain = std::move(contour);
            Emit(std::move(piece));
            continue;
        }
        const double evenOdd = fab::CoveredArea(flat, ClipperLib::pftEvenOdd);
        const double nonZero = fab::CoveredArea(flat, ClipperLib::pftNonZero);
        // For a 10 by 10 outline with a 2 by 2 hole wound the same way, the nonzero rule covers
        // 100 and the even-odd rule 96, so the contour is rebuilt. Equal areas mean the rules
        // agree, and the contour is kept with its arcs. The tolerance grows with the area to allow
        // for rounding.
        if (std::fabs(nonZero - evenOdd) <= 1e-6 * std::max(1.0, std::fabs(nonZero))) {
            TFabItem piece = item;
            piece.chain = std::move(contour);
            Emit(std::move(piece));
            continue;
        }
        for (std::vector<TFabPoint>& chain : fab::AreaChains(flat, ClipperLib::pftEvenOdd)) {
            TFabItem piece = item;
            piece.chain = std::move(chain);
            Emit(std::move(piece));
        }
    }
}

void TGerberReader::Emit(TFabItem item) {
    std::vector<TFabItem>& sink = Sink();
    // The limit is for the list in use, so an open block is counted apart from the picture.
    if (sink.size() >= kMaxFabItems) throw TFail{"more than 4 million objects"};
    sink.push_back(std::move(item));
}

// Regions drawn first, with clear ones among them (holes written as clear
// regions), are combined into filled areas with holes: the same picture
// without cut-out objects, so the areas stay plain filled paths. Each dark
// contour stays a piece of its own and a clear one cuts only the pieces its
// bounds meet, so a layer of many small shapes costs no more than its shapes.
void CombineLeadingRegions(std::vector<TFabItem>& items) {
    // Only the unbroken run of regions at the start is touched. A clear region that comes after a
    // stroke or flash must also cut that item, so from there on the order of the list has to stay.
    std::size_t end = 0;
    bool clear = false;
    for (; end < items.size() && items[end].region; ++end)
        if (items[end].clear) clear = true;
    if (!clear) return;
    struct TPiece {
        ClipperLib::Paths shape;
        ClipperLib::IntRect bounds;
        std::size_t item = 0;           // the region it was
        std::vector<std::size_t> cuts;  // the clear regions that may take something away, in order
    };
    // Clipper's rectangle names suit y pointing down: top holds the smallest y and bottom the
    // largest. The overlap test further down reads them that way.
    const auto boundsOf = [](const ClipperLib::Paths& shape) {
        ClipperLib::IntRect r{0, 0, -1, -1};
        bool first = true;
        for (const ClipperLib::Path& path : shape)
            for (const ClipperLib::IntPoint& p : path) {
                if (first || p.X < r.left) r.left = p.X;
                if (first || p.X > r.right) r.right = p.X;
                if (first || p.Y < r.top) r.top = p.Y;
                if (first || p.Y > r.bottom) r.bottom = p.Y;
                first = false;
            }
        return r;
    };
    // Pieces are found by the squares of a coarse grid their bounds cover; a
    // piece or a clear region too large for it is met by looking at all.
    constexpr ClipperLib::cInt kCell = 2'000'000;  // 2 mm in nm
    // A region of 100 by 100 mm covers about 50 by 50 squares, some 2500, and so goes into the
    // list of large ones instead of filling that many grid entries.
    constexpr ClipperLib::cInt kMaxCells = 1024;
    const auto cellsOf = [](const ClipperLib::IntRect& r, auto&& visit) {
        // Division rounds toward zero, so the squares on both sides of an axis share index 0.
        // Pieces and clear regions are treated alike, so overlapping ones still meet; the effect
        // is only a few more candidates, which the bounds test sorts out.
        const ClipperLib::cInt x0 = r.left / kCell, x1 = r.right / kCell, y0 = r.top / kCell,
                               y1 = r.bottom / kCell;
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) return false;
        // The low 32 bits of the key give y with its sign, and x then follows from the upper ones,
        // so different squares get different keys, also for negative indices. At 2 mm a square, 10
        // m is an index of only 5000.
        for (ClipperLib::cInt x = x0; x <= x1; ++x)
            for (ClipperLib::cInt y = y0; y <= y1; ++y) visit((std::uint64_t(x) << 32) ^ std::uint64_t(y));
        return true;
    };
    // Bounds from a chain's points, handles included, hold its curve.
    const auto chainBounds = [](const std::vector<TFabPoint>& chain) {
        ClipperLib::IntRect r{0, 0, -1, -1};
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const ClipperLib::IntPoint p = fab::ToInt(chain[i]);
            if (i == 0 || p.X < r.left) r.left = p.X;
            if (i == 0 || p.X > r.right) r.right = p.X;
            if (i == 0 || p.Y < r.top) r.top = p.Y;
            if (i == 0 || p.Y > r.bottom) r.bottom = p.Y;
        }
        return r;
    };
    std::vector<TPiece> pieces;
    std::vector<ClipperLib::Path> clears;  // the clear regions flattened
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> grid;
    std::vector<std::size_t> large;             // pieces in no square
    std::vector<std::size_t> seen, candidates;  // seen[piece]: the last clear region that looked at it
    // Runs in file order, so a clear region meets only the pieces drawn before it. With dark A,
    // clear B, dark C, the cut B is noted for A but not for C.
    for (std::size_t k = 0; k < end; ++k) {
        if (!items[k].clear) {
            // Flattened only when a clear region comes near it.
            const ClipperLib::IntRect b = chainBounds(items[k].chain);
            const std::size_t index = pieces.size();
            pieces.push_back({{}, b, k, {}});
            seen.push_back(std::size_t(-1));
            if (!cellsOf(b, [&](std::uint64_t cell) { grid[cell].push_back(index); })) large.push_back(index);
            continue;
        }
        const std::size_t clearIndex = clears.size();
        clears.push_back(fab::FlattenChain(items[k].chain));
        const ClipperLib::IntRect b = boundsOf({clears.back()});
        // Large pieces are in no grid square, so each clear region starts with them; the grid then
        // adds the others without repeating one.
        candidates = large;
        const bool gridded = cellsOf(b, [&](std::uint64_t cell) {
            const auto at = grid.find(cell);
            if (at == grid.end()) return;
            for (std::size_t index : at->second)
                if (seen[index] != k) {
                    seen[index] = k;
                    candidates.push_back(index);
                }
        });
        if (!gridded) {
            // The clear region covers too many squares to visit, so every piece so far becomes a
            // candidate. The list is filled anew, which also removes the large ones already put
            // in.
            candidates.resize(pieces.size());
            for (std::size_t i = 0; i < pieces.size(); ++i) candidates[i] = i;
        }
        // In the files' order, whichever way they were found.
        std::sort(candidates.begin(), candidates.end());
        for (std::size_t index : candidates) {
            TPiece& piece = pieces[index];
            const ClipperLib::IntRect& q = piece.bounds;
            if (q.right < b.left || b.right < q.left || q.bottom < b.top || b.bottom < q.top) continue;
            piece.cuts.push_back(clearIndex);
        }
    }
    std::vector<TFabItem> combined;
    for (TPiece& piece : pieces) {
        if (piece.cuts.empty()) {
            // Untouched: the region as drawn, arcs and all.
            combined.push_back(std::move(items[piece.item]));
            continue;
        }
        // Each clear region in turn; the last cut also gives the areas.
        piece.shape = {fab::FlattenChain(items[piece.item].chain)};
        // Applies the cuts but the last. With cuts 2, 5 and 7, Combine takes away 2 and 5, and
        // AreaChainsLess takes away 7 while it makes the chains, which saves one pass. A piece
        // that gets here has at least one cut, so the last one exists.
        for (std::size_t c = 0; c + 1 < piece.cuts.size(); ++c)
            fab::Combine(piece.shape, {clears[piece.cuts[c]]}, false);
        for (std::vector<TFabPoint>& chain : fab::AreaChainsLess(piece.shape, {clears[piece.cuts.back()]})) {
            TFabItem item;
            item.kind = TFabItem::Kind::Area;
            item.region = true;
            item.chain = std::move(chain);
            combined.push_back(std::move(item));
        }
    }
    // The combined areas take the place of the leading run; the items after it keep their order.
    // The clear regions of that run are gone, as their effect is now part of the areas.
    items.erase(items.begin(), items.begin() + std::ptrdiff_t(end));
    items.insert(items.begin(), std::make_move_iterator(combined.begin()),
                 std::make_move_iterator(combined.end()));
}

}  // namespace

// Looks at the first 64 KB only, so the cost does not grow with the file. A '*' there decides for
// Gerber before any line is looked at. When nothing fits, the answer is Gerber too, so that reader
// is the one to report what is wrong.
TFabKind DetectFabKind(std::string_view bytes) {
    // Every Gerber command ends in '*'; a drill file has none, and has a
    // header (M48) or a tool with its size (T1C0.8) near its start.
    const std::string_view head = bytes.substr(0, 1 << 16);
    if (head.find('*') != std::string_view::npos) return TFabKind::Gerber;
    std::size_t i = 0;
    for (int lines = 0; i < head.size() && lines < 200; ++lines) {
        const std::size_t end = std::min(head.find('\n', i), head.size());
        const std::string line = Trim(head.substr(i, end - i));
        i = end + 1;
        if (line.substr(0, 3) == "M48") return TFabKind::Excellon;
        // "T1C0.8" passes: a T, a digit, and a C somewhere in the line. A bare tool selection such
        // as "T01" has no C and does not decide.
        if (line.size() > 2 && line[0] == 'T' && std::isdigit((unsigned char)line[1]) &&
            line.find('C') != std::string::npos)
            return TFabKind::Excellon;
    }
    return TFabKind::Gerber;
}

// Clears the picture first, so nothing from an earlier read remains, and clears it again on
// failure, when only error has something to say. The leading regions are combined before hatched
// fills are merged, so the merge already sees areas with their holes cut.
bool ReadGerber(std::string_view bytes, const std::string& name, TFabPicture& picture, std::string& error) {
    picture = TFabPicture();
    if (bytes.size() > kMaxFabBytes) {
        error = name + ": " + std::to_string(bytes.size() >> 20) + " MB is more than a Gerber file of " +
                std::to_string(kMaxFabBytes >> 20) + " MB: refused";
        return false;
    }
    // Made outside the try block because the handlers ask it for the place of the failure.
    TGerberReader reader(bytes, name, picture);
    try {
        // Room for a draw or flash every 40 bytes, which few files exceed:
        // growing the list of a large file would copy it over and over.
        picture.items.reserve(std::min<std::size_t>(bytes.size() / 40, kMaxFabItems));
        reader.Run();
        CombineLeadingRegions(picture.items);
        fab::MergeHatchedFills(picture.items);
    } catch (const TFail& fail) {
        error = reader.Where() + fail.what;
        picture = TFabPicture();
        return false;
    } catch (const std::bad_alloc&) {
        error = reader.Where() + "out of memory";
        picture = TFabPicture();
        return false;
    }
    // A file without drawing is still read successfully; the warning tells the user why nothing
    // appears.
    if (picture.items.empty()) picture.warnings.push_back(name + ": the file draws nothing");
    return true;
}
