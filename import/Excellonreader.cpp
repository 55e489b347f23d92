// The Excellon reader: a header (M48 ... % or M95) with the unit, the zero
// format and the tool table, then a body of tool changes, hits and G85 slots.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>

#include "import/Fabgeometry.h"
#include "import/Fabreader.h"

namespace {

// Thrown by the parsing methods with the bare reason; ReadExcellon catches it and puts Where() in
// front, so throwers need not name the line.
struct TFail {
    std::string what;
};

// Reads a file in one pass: Run hands each line to Line, which either changes the state (unit,
// digit format, tools, position) or passes the line to Tool or Hit. That state carries over from
// line to line and is not reset, so an object is good for one Run.
class TExcellonReader {
public:
    TExcellonReader(std::string_view bytes, std::string name, TFabPicture& picture)
        : bytes_(bytes), name_(std::move(name)), picture_(picture) {}

    void Run() {
        std::size_t i = 0;
        while (i < bytes_.size()) {
            // Without a final newline find gives npos, which min brings down to the end of the
            // bytes.
            const std::size_t end = std::min(bytes_.find('\n', i), bytes_.size());
            std::string line;
            for (std::size_t k = i; k < end; ++k)
                if (!std::isspace((unsigned char)bytes_[k])) line += bytes_[k];
            i = end + 1;
            // Kept before the line is parsed, so that a warning or failure quotes the line that
            // caused it, cut to 40 characters.
            command_ = line.substr(0, 40);
            if (!line.empty() && line[0] != ';') Line(line);
            if (done_) return;
            ++line_;
        }
    }

    std::string Where() const { return name_ + ":" + std::to_string(line_) + ": " + command_ + ": "; }

private:
    // The order of the tests matters: tool lines come before the header check because the tool
    // table stands in the header, and coordinates come after it, so a header line never makes a
    // hole.
    void Line(const std::string& line) {
        if (line == "M48") {
            header_ = true;
            return;
        }
        if (line == "%" || line == "M95") {
            header_ = false;
            return;
        }
        if (line == "M30" || line == "M00") {
            done_ = true;
            return;
        }
        if (line.rfind("METRIC", 0) == 0 || line.rfind("INCH", 0) == 0) {
            metric_ = line[0] == 'M';
            integer_ = metric_ ? 3 : 2;
            decimals_ = metric_ ? 3 : 4;
            if (line.find(",LZ") != std::string::npos) leadingKept_ = true;
            if (line.find(",TZ") != std::string::npos) leadingKept_ = false;
            // An explicit digit format such as METRIC,LZ,000.000.
            const std::size_t dot = line.find('.');
            // The zeros on each side of the point are counted: 000.000 gives 3 and 3, 0000.00
            // gives 4 and 2. With none on either side the unit's default format stays.
            if (dot != std::string::npos) {
                std::size_t a = dot;
                while (a > 0 && line[a - 1] == '0') --a;
                std::size_t b = dot + 1;
                while (b < line.size() && line[b] == '0') ++b;
                if (dot - a > 0 && b - dot - 1 > 0) {
                    integer_ = int(dot - a);
                    decimals_ = int(b - dot - 1);
                }
            }
            return;
        }
        if (line == "M71" || line == "M72") {
            metric_ = line == "M71";
            return;
        }
        if (line == "G90" || line == "G05" || line == "G81" || line == "M47" || line.rfind("FMAT", 0) == 0 ||
            line.rfind("VER", 0) == 0 || line.rfind("ICI", 0) == 0 || line == "ATC" || line == "G93X0Y0" ||
            line.rfind("OF", 0) == 0 || line == "DETECT,ON" || line == "M70" || line == "M45")
            return;
        if (line == "G91") {
            incremental_ = true;
            Warn("incremental coordinates");
            return;
        }
        if (line[0] == 'T') return Tool(line);
        if (header_) {
            Warn("header line ignored");
            return;
        }
        if (line[0] == 'X' || line[0] == 'Y') return Hit(line);
        // Fails instead of warning, and has to come before the general G and M case below, which
        // would let these lines pass as ignored.
        if (line.rfind("G00", 0) == 0 || line.rfind("G01", 0) == 0 || line == "M15" || line == "M16" ||
            line == "M17")
            throw TFail{"routed paths are not supported"};
        if (line[0] == 'G' || line[0] == 'M') {
            Warn("command ignored");
            return;
        }
        throw TFail{"unknown command"};
    }

    // With a C the line defines a tool, without one it selects a tool defined earlier.
    void Tool(const std::string& line) {
        std::size_t k = 1;
        while (k < line.size() && std::isdigit((unsigned char)line[k])) ++k;
        // At most nine digits pass, so stoi cannot overflow an int. T1 and T01 name the same tool.
        if (k == 1 || k > 10) throw TFail{"tool needs a number"};
        const int tool = std::stoi(line.substr(1, k - 1));
        // Searched for from the end of the number, so other fields may stand before the diameter.
        const std::size_t c = line.find('C', k);
        if (c != std::string::npos) {
            std::size_t e = c + 1;
            while (e < line.size() && (std::isdigit((unsigned char)line[e]) || line[e] == '.')) ++e;
            double d = 0;
            try {
                d = std::stod(line.substr(c + 1, e - c - 1));
            } catch (...) {
                throw TFail{"bad tool diameter"};
            }
            // Converted with the unit in force on this line; a later change of unit leaves stored
            // diameters alone. In inches, C0.05 is stored as 1.27.
            d *= metric_ ? 1.0 : 25.4;
            if (!(d >= 0 && d < 1000)) throw TFail{"tool diameter out of range"};
            tools_[tool] = d;
            // In the body a definition also selects its tool; in the header it only fills the
            // table.
            if (!header_) tool_ = tool;
            return;
        }
        // T0 puts the tool away, unless the file gave T0 a size of its own.
        if (tool == 0 && tools_.find(0) == tools_.end()) {
            tool_ = -1;
            return;
        }
        if (tools_.find(tool) == tools_.end())
            throw TFail{"tool T" + std::to_string(tool) + " is not defined"};
        tool_ = tool;
    }

    // Turns one coordinate into mm. A number with a decimal point is taken as written; without
    // one, the digit format places the point.
    double Number(const std::string& digits) const {
        if (digits.empty() || digits.size() > 20) throw TFail{"bad coordinate"};
        double value = 0;
        if (digits.find('.') != std::string::npos) {
            try {
                value = std::stod(digits);
            } catch (...) {
                throw TFail{"bad coordinate"};
            }
        } else {
            bool negative = false;
            std::string d = digits;
            // The sign comes off first, since it must not count as a digit when the number is
            // padded.
            if (d[0] == '+' || d[0] == '-') {
                negative = d[0] == '-';
                d.erase(0, 1);
            }
            if (d.empty() || !std::all_of(d.begin(), d.end(), ::isdigit)) throw TFail{"bad coordinate"};
            // Leading zeros kept: the trailing ones were left out.
            if (leadingKept_ && int(d.size()) < integer_ + decimals_)
                d.append(std::size_t(integer_ + decimals_) - d.size(), '0');
            // With 3.3 digits and leading zeros kept, 0125 has been padded to 012500 and gives
            // 12.5. With leading zeros left out, 12500 gives the same.
            value = std::stod(d) / std::pow(10.0, decimals_);
            if (negative) value = -value;
        }
        const double mm = value * (metric_ ? 1.0 : 25.4);
        // Written as a negated comparison so that a NaN would fail too.
        if (!(std::fabs(mm) <= kMaxFabCoordinateMm)) throw TFail{"coordinate more than 10 m from the origin"};
        return mm;
    }

    // X..Y.. (either may be missing: the last one holds), optionally G85X..Y.. for a slot.
    void Hit(const std::string& line) {
        const std::size_t g85 = line.find("G85");
        // Without G85 the position is npos and substr takes the whole line.
        const TFabPoint a = Point(line.substr(0, g85));
        if (tool_ < 0) throw TFail{"hit before any tool was selected"};
        // The index adds no entry: tool_ is set only to tools already in the table, or to -1,
        // which was refused above.
        const double d = tools_[tool_];
        if (picture_.items.size() >= kMaxFabItems) throw TFail{"more than 4 million holes"};
        TFabItem item;
        if (g85 == std::string::npos) {
            item.kind = TFabItem::Kind::Circle;
            item.centre = a;
            item.width = d;
        } else {
            // Point starts from the position the first half just set, so an axis left out keeps
            // its value: X1Y2G85X5 runs from (1, 2) to (5, 2). The next hit goes on from the
            // slot's end.
            const TFabPoint b = Point(line.substr(g85 + 3));
            // The slot's area as a stadium path.
            const double len = std::hypot(b.x - a.x, b.y - a.y), r = d / 2;
            // Ends this close make a round hole, as the direction below divides by the length.
            if (len < 1e-9) {
                item.kind = TFabItem::Kind::Circle;
                item.centre = a;
                item.width = d;
            } else {
                // The slot's direction turned a quarter left, as long as the radius. For a slot
                // from (0, 0) to (10, 0) with d = 2, n is (0, 1): the outline starts at (0, -1),
                // runs to (10, -1), turns half round b to (10, 1), goes back to (0, 1) and turns
                // half round a to its start.
                const TFabPoint n{-(b.y - a.y) / len * r, (b.x - a.x) / len * r};
                item.kind = TFabItem::Kind::Area;
                item.chain = {{a.x - n.x, a.y - n.y}};
                fab::AppendLine(item.chain, {b.x - n.x, b.y - n.y});
                fab::AppendArc(item.chain, b, std::numbers::pi, {b.x + n.x, b.y + n.y});
                fab::AppendLine(item.chain, {a.x + n.x, a.y + n.y});
                fab::AppendArc(item.chain, a, std::numbers::pi, {a.x - n.x, a.y - n.y});
                item.centre = a;
            }
        }
        // A tool of diameter 0 is allowed; its hits move the position but leave no item.
        if (d > 0) picture_.items.push_back(std::move(item));
    }

    // Moves point_ and returns it, so calls must follow the order in the file. A letter without
    // digits fails in Number.
    TFabPoint Point(const std::string& text) {
        std::optional<double> x, y;
        std::size_t k = 0;
        while (k < text.size()) {
            const char letter = text[k++];
            std::size_t e = k;
            while (e < text.size() && (std::isdigit((unsigned char)text[e]) || text[e] == '.' ||
                                       text[e] == '-' || text[e] == '+'))
                ++e;
            const std::string v = text.substr(k, e - k);
            k = e;
            if (letter == 'X')
                x = Number(v);
            else if (letter == 'Y')
                y = Number(v);
            else
                throw TFail{std::string("unexpected ") + letter + " in a hit"};
        }
        if (incremental_) {
            if (x) point_.x += *x;
            if (y) point_.y += *y;
        } else {
            if (x) point_.x = *x;
            if (y) point_.y = *y;
        }
        // Number limits each value on its own, but incremental steps can add up past the limit.
        if (!(std::fabs(point_.x) <= kMaxFabCoordinateMm) || !(std::fabs(point_.y) <= kMaxFabCoordinateMm))
            throw TFail{"coordinate more than 10 m from the origin"};
        return point_;
    }

    void Warn(const std::string& what) {
        // At most 50 warnings are kept; later ones are dropped and reading goes on.
        if (picture_.warnings.size() < 50) picture_.warnings.push_back(Where() + what);
    }

    std::string_view bytes_;
    std::string name_;
    TFabPicture& picture_;
    int line_ = 1;
    std::string command_;
    // Starts false, so a file without M48 is read as body from its first line.
    bool header_ = false;
    bool done_ = false;
    bool metric_ = false;
    // Without LZ or TZ the digits are taken as ending at the last decimal
    // (leading zeros left out), as gerbv and other readers take them.
    bool leadingKept_ = false;
    bool incremental_ = false;
    int integer_ = 2, decimals_ = 4;
    std::map<int, double> tools_;  // diameters in mm
    // -1 while no tool is selected; a hit then fails.
    int tool_ = -1;
    TFabPoint point_;
};

}  // namespace

// On failure error holds the reason and picture is left empty, without the holes read so far. On
// success error is not touched, so warnings are found only in picture.
bool ReadExcellon(std::string_view bytes, const std::string& name, TFabPicture& picture, std::string& error) {
    picture = TFabPicture();
    picture.drill = true;
    if (bytes.size() > kMaxFabBytes) {
        error = name + ": " + std::to_string(bytes.size() >> 20) + " MB is more than a drill file of " +
                std::to_string(kMaxFabBytes >> 20) + " MB: refused";
        return false;
    }
    // Declared outside the try block because the handlers ask it for the line it had reached.
    TExcellonReader reader(bytes, name, picture);
    try {
        reader.Run();
    } catch (const TFail& fail) {
        error = reader.Where() + fail.what;
        picture = TFabPicture();
        return false;
    } catch (const std::bad_alloc&) {
        error = reader.Where() + "out of memory";
        picture = TFabPicture();
        return false;
    }
    picture.drill = true;
    return true;
}
