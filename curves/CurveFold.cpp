#include "curves/CurveFold.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "curves/SpaceCurve.h"
#include "platform/core/Text.h"

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;

// The check's lengths go with the height of the walls, the span of offsets the slab reaches: for
// walls some 60 units high, as the bundled ladder's, the curve is sampled every half unit of arc
// length (finer than the slab's triangles, whose sides are some ten units) and a folding stretch
// covering no more than a square unit twice is a trace of the sampling. Lower walls are sampled
// more finely, a hundredth as high a hundred times as finely; there are at least 64 and at most
// 16000 samples over the laid stretch. What counts as a trace grows with the square of the height.
constexpr double kReferenceSpan = 60.0;
constexpr double kSampleStep = 0.5;
constexpr double kTraceArea = 1.0;
constexpr int kMinSamples = 64;
constexpr int kMaxSamples = 16000;

// The offsets the slab reaches at each sample: [low, high], empty while low > high.
struct Reach {
    std::vector<double> low, high;
    explicit Reach(std::size_t n)
        : low(n, std::numeric_limits<double>::infinity()), high(n, -std::numeric_limits<double>::infinity())
    {
    }
    void add(std::size_t i, double o)
    {
        low[i] = std::min(low[i], o);
        high[i] = std::max(high[i], o);
    }
    bool empty(std::size_t i) const { return low[i] > high[i]; }
};

// Ring: sample i (0 <= i < n) lies on the ray at angle 2 pi i / n from the axis.
void ringReach(const SlabLayout& layout, const std::vector<FlatEdge>& edges, std::size_t n, Reach& reach)
{
    const double R = layout.length / (2.0 * kHalfTurn);
    const double step = 2.0 * kHalfTurn / static_cast<double>(n);
    for (const FlatEdge& e : edges) {
        const double ta = ringAngle(e.ax, e.ay);
        double delta = ringAngle(e.bx, e.by) - ta;
        if (delta > kHalfTurn)
            delta -= 2.0 * kHalfTurn;
        else if (delta < -kHalfTurn)
            delta += 2.0 * kHalfTurn;
        // An edge seen from the axis under half a turn or more passes over it: no ray is crossed
        // once by it alone.
        if (!(std::fabs(delta) < kHalfTurn * 0.999))
            continue;
        const double lo = std::min(ta, ta + delta), hi = std::max(ta, ta + delta);
        const long first = static_cast<long>(std::ceil(lo / step - 1e-9));
        const long last = static_cast<long>(std::floor(hi / step + 1e-9));
        for (long k = first; k <= last; ++k) {
            const double theta = static_cast<double>(k) * step;
            const double ux = std::sin(theta), uy = std::cos(theta);
            const double c0 = e.ax * uy - e.ay * ux, c1 = e.bx * uy - e.by * ux;
            double t = 0.0;
            if (c0 != c1)
                t = std::clamp(c0 / (c0 - c1), 0.0, 1.0);
            else if (c0 != 0.0)
                continue;
            const double x = e.ax + t * (e.bx - e.ax), y = e.ay + t * (e.by - e.ay);
            if (x * ux + y * uy <= 0.0)
                continue;
            const std::size_t i =
                static_cast<std::size_t>(((k % static_cast<long>(n)) + static_cast<long>(n)) % static_cast<long>(n));
            reach.add(i, layout.inward * (R - std::sqrt(x * x + y * y)));
        }
    }
}

// Strip: sample i lies on the line x = x0 + s_i / factor.
void stripReach(const SlabLayout& layout, const std::vector<FlatEdge>& edges, double s0, double step, std::size_t n,
                Reach& reach)
{
    const double f = layout.factor;
    for (const FlatEdge& e : edges) {
        const double sa = (e.ax - layout.x0) * f, sb = (e.bx - layout.x0) * f;
        const double lo = std::min(sa, sb), hi = std::max(sa, sb);
        const long first = std::max(0L, static_cast<long>(std::ceil((lo - s0) / step - 1e-9)));
        const long last = std::min(static_cast<long>(n) - 1, static_cast<long>(std::floor((hi - s0) / step + 1e-9)));
        for (long k = first; k <= last; ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            if (sa == sb) {
                reach.add(i, -e.ay - layout.y0);
                reach.add(i, -e.by - layout.y0);
                continue;
            }
            const double s = s0 + static_cast<double>(k) * step;
            const double t = std::clamp((s - sa) / (sb - sa), 0.0, 1.0);
            reach.add(i, -(e.ay + t * (e.by - e.ay)) - layout.y0);
        }
    }
}

// The span of offsets the slab bounded by `edges` reaches as `layout` lays it: the range of -y - y0
// along a strip, of inward (R - d) (d the distance from the axis) around a ring.
double slabSpan(const SlabLayout& layout, const std::vector<FlatEdge>& edges)
{
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const FlatEdge& e : edges) {
        if (!layout.ring) {
            low = std::min({low, e.ay, e.by});
            high = std::max({high, e.ay, e.by});
            continue;
        }
        // The nearest point of the edge to the axis, and its farther end.
        const double dx = e.bx - e.ax, dy = e.by - e.ay, len2 = dx * dx + dy * dy;
        const double t = len2 > 0.0 ? std::clamp(-(e.ax * dx + e.ay * dy) / len2, 0.0, 1.0) : 0.0;
        low = std::min(low, std::hypot(e.ax + t * dx, e.ay + t * dy));
        high = std::max({high, std::hypot(e.ax, e.ay), std::hypot(e.bx, e.by)});
    }
    return high - low;
}

// The integral over [low, high] of how far a point at offset o moves backwards, max(0, -(a + b o)):
// the area (in units of arc length times offset) the step sweeps backwards.
double backwardArea(double a, double b, double low, double high)
{
    if (!(high >= low))
        return 0.0;
    double u = low, v = high;
    if (b == 0.0)
        return a < 0.0 ? -a * (v - u) : 0.0;
    const double root = -a / b;
    if (b < 0.0)
        u = std::max(u, root);
    else
        v = std::min(v, root);
    if (!(v > u))
        return 0.0;
    return -(a * (v - u) + 0.5 * b * (v * v - u * u));
}

}  // namespace

double ringAngle(double x, double y)
{
    const double d = std::sqrt(x * x + y * y);
    if (!(d > 0.0))
        return 0.0;
    double theta = std::asin(std::clamp(x / d, -1.0, 1.0));
    if (y < 0.0)
        theta = kHalfTurn - theta;
    else if (x < 0.0)
        theta += 2.0 * kHalfTurn;
    return theta;
}

double stripFactor(double length, double xmin, double xmax)
{
    const double range = xmax - xmin;
    double f = range > 0.0 ? length / range : (length > 0.0 ? kMaxStripFactor : 0.0);
    if (!(f > 0.0))
        f = 0.0;
    else if (f >= kMaxStripFactor)
        f = kMaxStripFactor;
    return f;
}

SlabLayout ringLayout(double length)
{
    SlabLayout layout;
    layout.ring = true;
    layout.length = length;
    return layout;
}

SlabLayout stripLayout(double length, double x0, double y0, double xmin, double xmax)
{
    SlabLayout layout;
    layout.length = length;
    layout.x0 = x0;
    layout.y0 = y0;
    layout.xmin = xmin;
    layout.xmax = xmax;
    layout.factor = stripFactor(length, xmin, xmax);
    return layout;
}

std::vector<FoldingStretch> foldingStretches(spaceCurve_Base& curve, const SlabLayout& layout,
                                             const std::vector<FlatEdge>& edges)
{
    std::vector<FoldingStretch> stretches;
    if (edges.empty() || !(layout.length > 0.0) || !std::isfinite(layout.length))
        return stretches;
    // The stretch of the curve the slab is laid on, and its samples.
    double s0 = 0.0, s1 = layout.length;
    if (!layout.ring) {
        if (!(layout.factor > 0.0))
            return stretches;
        s0 = std::clamp(layout.xmin * layout.factor, 0.0, layout.length);
        s1 = std::clamp(layout.xmax * layout.factor, 0.0, layout.length);
        if (!(s1 > s0))
            return stretches;
    }
    const double span = slabSpan(layout, edges);
    if (!(span > 0.0) || !std::isfinite(span))
        return stretches;
    const double height = span / kReferenceSpan;
    const double sampleStep = std::min(kSampleStep, kSampleStep * height);
    const std::size_t n = static_cast<std::size_t>(std::clamp(
        std::ceil((s1 - s0) / sampleStep), static_cast<double>(kMinSamples), static_cast<double>(kMaxSamples)));
    const double step = (s1 - s0) / static_cast<double>(n);
    // A ring's samples go round once, the last (at the curve's length) on the ray of the first; a
    // strip's run from one end to the other. Both have n + 1 samples.
    const std::size_t count = n + 1;
    Reach reach(count);
    if (layout.ring) {
        ringReach(layout, edges, n, reach);
        reach.low[n] = reach.low[0];
        reach.high[n] = reach.high[0];
    } else {
        stripReach(layout, edges, s0, step, count, reach);
    }

    std::vector<Point3D> P(count), S(count), T(count);
    curveFrame F;
    curve.localFrame_s(0.0f, F);
    for (std::size_t i = 0; i < count; ++i) {
        float s = static_cast<float>(i == n ? s1 : s0 + static_cast<double>(i) * step);
        P[i] = curve.point_s(s);
        curve.localFrame_s(s, F);
        S[i] = F.side;
        T[i] = F.tangent.normalized();
    }
    // The folding stretches, one after the other.
    std::optional<FoldingStretch> run;
    for (std::size_t i = 0; i <= n; ++i) {
        double backwards = 0.0, radius = 0.0, inside = 0.0;
        if (i < n && !(reach.empty(i) && reach.empty(i + 1))) {
            const double low = std::min(reach.low[i], reach.low[i + 1]);
            const double high = std::max(reach.high[i], reach.high[i + 1]);
            Point3D t = T[i] + T[i + 1];
            t = t.length() > 1e-9 ? t.normalized() : (P[i + 1] - P[i]).normalized();
            // A point at offset o moves a + b o forward along the curve over this step.
            const double a = (P[i + 1] - P[i]).dot(t);
            const double b = (S[i + 1] - S[i]).dot(t);
            const double side = 0.5 * (S[i].length() + S[i + 1].length());
            if (std::isfinite(a) && std::isfinite(b) && std::isfinite(side))
                backwards = backwardArea(a, b, low, high) * side;
            // The offset where points stop moving forward, toward the side the curve turns to.
            inside = std::max(std::fabs(low), std::fabs(high)) * side;
            if (a > 0.0 && b != 0.0) {
                radius = a / std::fabs(b) * side;
                inside = (b < 0.0 ? high : -low) * side;
            }
        }
        if (backwards > 0.0) {
            // A stretch is named where it starts, with its tightest turn and the slab's farthest
            // reach into it.
            if (!run) {
                run = FoldingStretch{CurveFold{s0 + (static_cast<double>(i) + 0.5) * step, radius, inside, 0.0}, 0.0};
            } else {
                run->fold.turnRadius = std::min(run->fold.turnRadius, radius);
                run->fold.reach = std::max(run->fold.reach, inside);
            }
            run->fold.area += backwards;
            run->end = s0 + (static_cast<double>(i) + 1.0) * step;
            continue;
        }
        if (run)
            stretches.push_back(*run);
        run.reset();
    }
    return stretches;
}

double foldTraceArea(const SlabLayout& layout, const std::vector<FlatEdge>& edges)
{
    const double height = slabSpan(layout, edges) / kReferenceSpan;
    return kTraceArea * height * height;
}

double slabHeight(const SlabLayout& layout, const std::vector<FlatEdge>& edges)
{
    return slabSpan(layout, edges);
}

namespace {

// A length in units: to a tenth from a unit up (and 0 as 0.0), to three digits below.
std::string unitsText(double v)
{
    return platform::formatClassic(v != 0.0 && std::fabs(v) < 0.9995 ? "%.3g" : "%.1f", v);
}

}  // namespace

std::string curveFoldPlace(const CurveFold& fold, const char* what)
{
    if (fold.apart)
        return "the walls at " + unitsText(fold.arcLength) + " units from its start meet those at " +
               unitsText(fold.otherArcLength) + " units";
    return "at " + unitsText(fold.arcLength) + " units from its start the curve turns with a radius of " +
           unitsText(fold.turnRadius) + " units, and the " + what + " reaches " + unitsText(fold.reach) +
           " units toward the inside of that turn";
}

std::string curveFoldAdvice(const CurveFold& fold)
{
    return fold.apart && !fold.corner ? "Draw those stretches of the curve further apart"
                                      : "Draw the curve with wider turns there, or a larger loop";
}
