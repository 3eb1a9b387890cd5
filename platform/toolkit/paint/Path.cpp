#include "platform/toolkit/paint/Path.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

namespace platform::toolkit {

namespace {

using Verb = PathCommand::Verb;

PathCommand moveTo(Point p) { return {Verb::Move, {p, {}, {}}}; }
PathCommand lineTo(Point p) { return {Verb::Line, {p, {}, {}}}; }
PathCommand cubicTo(Point c1, Point c2, Point end) { return {Verb::Cubic, {c1, c2, end}}; }
PathCommand closePath() { return {Verb::Close, {}}; }

// Control-point distance of a cubic that follows a quarter circle of radius 1.
constexpr double quarterCircleKappa = 0.5522847498307936;

// One corner, in units of the radius: `along` points from the corner back along the edge the
// outline arrives on, `inward` along the edge it leaves on. Points are (u along, v inward).
struct Corner {
    Point at;
    Point along;
    Point inward;
    double ra;  // radius along `along`
    double ri;  // radius along `inward`
    Point operator()(double u, double v) const {
        return {at.x + along.x * u * ra + inward.x * v * ri, at.y + along.y * u * ra + inward.y * v * ri};
    }
};

void appendContinuousCorner(Path& path, const Corner& c) {
    path.push_back(lineTo(c(continuousCornerExtent, 0)));
    path.push_back(cubicTo(c(1.08849, 0), c(0.86841, 0), c(0.63149, 0.07491)));
    path.push_back(cubicTo(c(0.37282, 0.16906), c(0.16906, 0.37282), c(0.07491, 0.63149)));
    path.push_back(cubicTo(c(0, 0.86841), c(0, 1.08849), c(0, continuousCornerExtent)));
}

void appendCircularCorner(Path& path, const Corner& c) {
    path.push_back(lineTo(c(1, 0)));
    path.push_back(cubicTo(c(1 - quarterCircleKappa, 0), c(0, 1 - quarterCircleKappa), c(0, 1)));
}

Path roundedRect(const Rect& r, double rx, double ry, CornerStyle style) {
    const bool continuous = style == CornerStyle::Continuous;
    const double extent = continuous ? continuousCornerExtent : 1.0;
    rx = std::clamp(rx, 0.0, r.width / (2 * extent));
    ry = std::clamp(ry, 0.0, r.height / (2 * extent));
    const double minX = r.x, minY = r.y, maxX = r.x + r.width, maxY = r.y + r.height;
    // Clockwise from the top edge; each corner arrives along one axis and leaves along the other.
    const Corner corners[] = {
        {{maxX, minY}, {-1, 0}, {0, 1}, rx, ry},
        {{maxX, maxY}, {0, -1}, {-1, 0}, ry, rx},
        {{minX, maxY}, {1, 0}, {0, -1}, rx, ry},
        {{minX, minY}, {0, 1}, {1, 0}, ry, rx},
    };
    Path path;
    path.push_back(moveTo({minX + rx * extent, minY}));
    for (const Corner& c : corners) {
        if (continuous) appendContinuousCorner(path, c);
        else appendCircularCorner(path, c);
    }
    path.push_back(closePath());
    return path;
}

Path ellipse(const Rect& r) {
    const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    const double rx = r.width / 2, ry = r.height / 2, kx = rx * quarterCircleKappa, ky = ry * quarterCircleKappa;
    return {
        moveTo({cx + rx, cy}),
        cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry}),
        cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy}),
        cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry}),
        cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy}),
        closePath(),
    };
}

}  // namespace

Path shapePath(const Rect& rect, const ShapeGeometry& shape) {
    const Rect r{rect.x, rect.y, std::max(0.0, rect.width), std::max(0.0, rect.height)};
    switch (shape.kind) {
    case ShapeGeometry::Kind::Rectangle:
        return roundedRect(r, 0, 0, CornerStyle::Circular);
    case ShapeGeometry::Kind::RoundedRectangle:
        return roundedRect(r, shape.cornerSize.width, shape.cornerSize.height, shape.style);
    case ShapeGeometry::Kind::Capsule: {
        const double radius = std::min(r.width, r.height) / 2;
        return roundedRect(r, radius, radius, CornerStyle::Circular);
    }
    case ShapeGeometry::Kind::Circle: {
        const double d = std::min(r.width, r.height);
        return ellipse({r.x + (r.width - d) / 2, r.y + (r.height - d) / 2, d, d});
    }
    case ShapeGeometry::Kind::Ellipse:
        return ellipse(r);
    }
    return {};
}

// ---- SVG path data ----

namespace {

class PathDataReader {
public:
    explicit PathDataReader(std::string_view s) : s_(s) {}

    void skipSeparators() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == ',' || s_[pos_] == '\t' ||
                                    s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool atEnd() {
        skipSeparators();
        return pos_ >= s_.size();
    }
    bool atCommand() {
        skipSeparators();
        return pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_])) && s_[pos_] != 'e' &&
               s_[pos_] != 'E';
    }
    char command() { return s_[pos_++]; }

    std::optional<double> number() {
        skipSeparators();
        if (pos_ >= s_.size()) return std::nullopt;
        const char* first = s_.data() + pos_;
        const char* last = s_.data() + s_.size();
        // from_chars rejects a leading '+'.
        if (*first == '+') ++first;
        double value = 0;
        auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
        pos_ = static_cast<std::size_t>(end - s_.data());
        return value;
    }

    // Arc flags may be written without separators ("a1 1 0 011 1").
    std::optional<bool> flag() {
        skipSeparators();
        if (pos_ >= s_.size() || (s_[pos_] != '0' && s_[pos_] != '1')) return std::nullopt;
        return s_[pos_++] == '1';
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

// Endpoint-parameterised SVG arc to cubics, each spanning at most a quarter turn.
void appendArc(Path& path, Point from, double rx, double ry, double rotationDegrees, bool largeArc, bool sweep,
               Point to) {
    if (from == to) return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        path.push_back(lineTo(to));
        return;
    }
    const double phi = rotationDegrees * std::numbers::pi / 180;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    if (largeArc == sweep) coef = -coef;
    const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x + to.x) / 2;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y + to.y) / 2;
    const auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
    if (sweep && delta < 0) delta += 2 * std::numbers::pi;

    const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
    const double step = delta / segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const auto point = [&](double t) {
        const double ex = rx * std::cos(t), ey = ry * std::sin(t);
        return Point{cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey};
    };
    const auto derivative = [&](double t) {
        const double ex = -rx * std::sin(t), ey = ry * std::cos(t);
        return Point{cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey};
    };
    double t = theta1;
    for (int i = 0; i < segments; ++i) {
        const double t2 = t + step;
        const Point p1 = point(t), p2 = i + 1 == segments ? to : point(t2);
        const Point d1 = derivative(t), d2 = derivative(t2);
        path.push_back(cubicTo({p1.x + k * d1.x, p1.y + k * d1.y}, {p2.x - k * d2.x, p2.y - k * d2.y}, p2));
        t = t2;
    }
}

// A smooth curve's first control point: the previous curve's last one, mirrored through the
// point where they meet.
Point reflected(Point control, Point about) { return {2 * about.x - control.x, 2 * about.y - control.y}; }

}  // namespace

std::optional<Path> parseSvgPath(std::string_view data) {
    PathDataReader in(data);
    Path path;
    Point current, subpathStart, lastControl;
    char previous = 0;
    char cmd = 0;
    while (!in.atEnd()) {
        if (in.atCommand()) {
            cmd = in.command();
        } else if (cmd == 0 || cmd == 'z' || cmd == 'Z') {
            return std::nullopt;  // numbers with no command to repeat
        }
        const bool rel = std::islower(static_cast<unsigned char>(cmd));
        const auto abs = [&](double x, double y) { return rel ? Point{current.x + x, current.y + y} : Point{x, y}; };
        const auto numbers = [&](int n, double* out) {
            for (int i = 0; i < n; ++i) {
                auto v = in.number();
                if (!v) return false;
                out[i] = *v;
            }
            return true;
        };
        double v[7];
        switch (std::toupper(static_cast<unsigned char>(cmd))) {
        case 'M':
            if (!numbers(2, v)) return std::nullopt;
            current = subpathStart = abs(v[0], v[1]);
            path.push_back(moveTo(current));
            cmd = rel ? 'l' : 'L';  // further pairs are lines
            lastControl = current;
            previous = 'M';
            continue;
        case 'L':
            if (!numbers(2, v)) return std::nullopt;
            current = abs(v[0], v[1]);
            path.push_back(lineTo(current));
            break;
        case 'H':
            if (!numbers(1, v)) return std::nullopt;
            current = {rel ? current.x + v[0] : v[0], current.y};
            path.push_back(lineTo(current));
            break;
        case 'V':
            if (!numbers(1, v)) return std::nullopt;
            current = {current.x, rel ? current.y + v[0] : v[0]};
            path.push_back(lineTo(current));
            break;
        case 'C':
        case 'S': {
            const bool smooth = std::toupper(static_cast<unsigned char>(cmd)) == 'S';
            if (!numbers(smooth ? 4 : 6, v)) return std::nullopt;
            const double* rest = smooth ? v : v + 2;
            const Point c1 = !smooth ? abs(v[0], v[1]) : previous == 'C' ? reflected(lastControl, current) : current;
            const Point c2 = abs(rest[0], rest[1]), end = abs(rest[2], rest[3]);
            path.push_back(cubicTo(c1, c2, end));
            lastControl = c2;
            current = end;
            previous = 'C';
            continue;
        }
        case 'Q':
        case 'T': {
            const bool smooth = std::toupper(static_cast<unsigned char>(cmd)) == 'T';
            if (!numbers(smooth ? 2 : 4, v)) return std::nullopt;
            const double* rest = smooth ? v : v + 2;
            const Point q = !smooth ? abs(v[0], v[1]) : previous == 'Q' ? reflected(lastControl, current) : current;
            const Point end = abs(rest[0], rest[1]);
            path.push_back(cubicTo({current.x + 2.0 / 3 * (q.x - current.x), current.y + 2.0 / 3 * (q.y - current.y)},
                                   {end.x + 2.0 / 3 * (q.x - end.x), end.y + 2.0 / 3 * (q.y - end.y)}, end));
            lastControl = q;
            current = end;
            previous = 'Q';
            continue;
        }
        case 'A': {
            if (!numbers(3, v)) return std::nullopt;
            auto large = in.flag();
            auto sweep = large ? in.flag() : std::nullopt;
            if (!sweep || !numbers(2, v + 3)) return std::nullopt;
            const Point end = abs(v[3], v[4]);
            appendArc(path, current, v[0], v[1], v[2], *large, *sweep, end);
            current = end;
            break;
        }
        case 'Z':
            path.push_back(closePath());
            current = subpathStart;
            break;
        default:
            return std::nullopt;
        }
        if (path.empty() || path.front().verb != Verb::Move) return std::nullopt;  // must start with a move
        previous = 0;
    }
    if (!path.empty() && path.front().verb != Verb::Move) return std::nullopt;
    return path;
}

// ---- Bounds ----

namespace {

struct Extent {
    double minX = infinity, minY = infinity, maxX = -infinity, maxY = -infinity;
    void add(Point p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
};

double cubicAt(double a, double b, double c, double d, double t) {
    const double s = 1 - t;
    return s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d;
}

// Parameters in (0, 1) where one coordinate of a cubic has a zero derivative.
int cubicExtrema(double a, double b, double c, double d, double out[2]) {
    const double qa = -a + 3 * b - 3 * c + d, qb = 2 * (a - 2 * b + c), qc = b - a;
    int n = 0;
    const auto keep = [&](double t) {
        if (t > 0 && t < 1) out[n++] = t;
    };
    if (std::fabs(qa) < 1e-12) {
        if (std::fabs(qb) > 1e-12) keep(-qc / qb);
        return n;
    }
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0) return 0;
    const double root = std::sqrt(disc);
    keep((-qb + root) / (2 * qa));
    keep((-qb - root) / (2 * qa));
    return n;
}

}  // namespace

Rect unite(const Rect& a, const Rect& b) {
    const double minX = std::min(a.x, b.x), minY = std::min(a.y, b.y);
    const double maxX = std::max(a.x + a.width, b.x + b.width), maxY = std::max(a.y + a.height, b.y + b.height);
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect grow(const Rect& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

Rect pathBounds(const Path& path) {
    Extent e;
    Point current;
    for (const PathCommand& c : path) {
        switch (c.verb) {
        case Verb::Move:
        case Verb::Line:
            current = c.p[0];
            e.add(current);
            break;
        case Verb::Cubic: {
            double ts[2];
            for (int axis = 0; axis < 2; ++axis) {
                const auto get = [axis](Point p) { return axis == 0 ? p.x : p.y; };
                const int n = cubicExtrema(get(current), get(c.p[0]), get(c.p[1]), get(c.p[2]), ts);
                for (int i = 0; i < n; ++i)
                    e.add({cubicAt(current.x, c.p[0].x, c.p[1].x, c.p[2].x, ts[i]),
                           cubicAt(current.y, c.p[0].y, c.p[1].y, c.p[2].y, ts[i])});
            }
            current = c.p[2];
            e.add(current);
            break;
        }
        case Verb::Close:
            break;
        }
    }
    if (e.minX > e.maxX) return {};
    return {e.minX, e.minY, e.maxX - e.minX, e.maxY - e.minY};
}

}  // namespace platform::toolkit
