// The "spacecurve" file of the Bézier spline.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "support/Messages.h"
#include "curves/Bezier3DSpline.h"
#include "curves/CurveTokens.h"
#include "platform/core/Text.h"
#include "polygon/PolygonText.h"

bool Bezier3DSpline::dump(const std::string& path)
{
    if (numCtrlPts() < 1)
        return false;
    std::string text = platform::formatClassic("%d\n", numCtrlPts());
    auto line = [&text](const Vec3f& p) { text += platform::formatClassic("%f %f %f \n", p.x, p.y, p.z); };
    for (const BezierRecord& rec : m_curve.records()) {
        line(rec.a);
        line(rec.b);
        line(rec.c);
    }
    if (!writeTextFileReplacing(path, text)) {
        std::fprintf(stderr, "open file failure!\n");
        return false;
    }
    return true;
}

namespace {

// The curve is evaluated in single precision. Its chords are measured as the square root of the
// sum of their squared coordinates, so the whole curve must be shorter than this for every chord
// and the total length to stay finite; it is at most as long as its control polygon.
constexpr double kMaxPolygonLength = 1e18;
// The second derivative of segment k is 6 (n - 1)^2 times a sum of two differences of its control
// points; every derivative stays below this (FLT_MAX is 3.4e38, a margin for the rounding).
constexpr double kMaxDerivative = 1e37;

// The first record from which the curve through `records` cannot be measured or framed: a point
// or handle that is not finite, a control polygon too long to measure in single precision
// (`tooLong` is then set), or derivatives beyond the float range. Every segment is checked, not a
// sample of them: the frames of a segment are finite when its derivatives are (the frame scales
// them first). -1 when the whole curve is sound.
int firstNonFiniteRecord(const std::vector<BezierRecord>& records, bool& tooLong)
{
    tooLong = false;
    const int n = static_cast<int>(records.size());
    if (n < 2)
        return -1;
    const double segments = static_cast<double>(n - 1);
    double polygon = 0.0;
    for (int k = 0; k + 1 < n; ++k) {
        const Vec3f q[4] = {records[k].c, records[k].b, records[k + 1].a, records[k + 1].c};
        double largest = 0.0, step = 0.0;
        for (int i = 0; i < 4; ++i)
            for (float v : {q[i].x, q[i].y, q[i].z})
                largest = std::isfinite(v) ? std::max(largest, std::fabs(static_cast<double>(v)))
                                           : std::numeric_limits<double>::infinity();
        for (int i = 0; i < 3; ++i) {
            const double dx = static_cast<double>(q[i + 1].x) - q[i].x, dy = static_cast<double>(q[i + 1].y) - q[i].y,
                         dz = static_cast<double>(q[i + 1].z) - q[i].z;
            polygon += std::sqrt(dx * dx + dy * dy + dz * dz);
            step = std::max({step, std::fabs(dx), std::fabs(dy), std::fabs(dz)});
        }
        if (!(largest <= kMaxDerivative && 12.0 * segments * segments * step <= kMaxDerivative))
            return k + 1;
        if (!(polygon <= kMaxPolygonLength)) {
            tooLong = true;
            return k + 1;
        }
    }
    return -1;
}

// The records of a "spacecurve" file; false with the failure kept in the reader. `lines` receives
// the line of each record's last value.
bool readRecords(CurveTokenReader& reader, std::vector<BezierRecord>& read, std::vector<int>& lines)
{
    int count = 0;
    if (reader.nextInt(count, "the number of control points")) {
        if (count < 0)
            reader.fail("the number of control points is negative");
        else if (static_cast<std::size_t>(count) > reader.remaining() / 9)
            reader.fail(platform::formatString("%d control points do not fit in the rest of the file", count));
    }
    if (!reader.failed()) {
        read.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count && !reader.failed(); ++i) {
            BezierRecord rec;
            for (Vec3f* p : {&rec.a, &rec.b, &rec.c})
                if (!reader.nextFloat(p->x, "a number") || !reader.nextFloat(p->y, "a number") ||
                    !reader.nextFloat(p->z, "a number"))
                    break;
            read.push_back(rec);
            lines.push_back(reader.lastLine());
        }
    }
    if (!reader.failed()) {
        bool tooLong = false;
        const int bad = firstNonFiniteRecord(read, tooLong);
        if (bad >= 0 && tooLong)
            reader.failAtLine(lines[bad], "the curve is too long: its control polygon is longer than 1e18 units up to "
                                          "this control point");
        else if (bad >= 0)
            reader.failAtLine(lines[bad], "the curve's length or frames are not finite numbers up to this control point");
    }
    return !reader.failed();
}

}  // namespace

bool Bezier3DSpline::load(const std::string& path)
{
    CurveTokenReader reader;
    if (!reader.openFile(path)) {
        std::fprintf(stderr, "open file failure!\n");
        return false;
    }
    return loadTokens(reader);
}

bool Bezier3DSpline::loadText(const std::string& text, const std::string& name)
{
    CurveTokenReader reader;
    reader.setText(text, name);
    return loadTokens(reader);
}

bool Bezier3DSpline::loadTokens(CurveTokenReader& reader)
{
    std::vector<BezierRecord> read;
    std::vector<int> lines;
    if (!readRecords(reader, read, lines)) {
        showWarningMessage("Bezier3DSpline::load() has quit. %s", reader.errorText().c_str());
        return false;
    }
    clear();
    m_curve.records() = std::move(read);
    m_curve.markStale();
    std::fprintf(stderr, "%d control points loaded.\n", numCtrlPts());
    return true;
}
