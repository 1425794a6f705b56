// The "spacecurve" file of the Bézier spline.
#include <cmath>
#include <cstdio>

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

// The first record from which the curve through `records` cannot be measured or framed: a
// sample, a cumulative length or a frame that is not finite (coordinates near the float range
// overflow in the chords and the derivatives). -1 when the whole curve is finite.
int firstNonFiniteRecord(const std::vector<BezierRecord>& records)
{
    const int n = static_cast<int>(records.size());
    if (n < 2)
        return -1;
    Bezier3DSpline probe;
    probe.records() = records;
    probe.markStale();
    auto finite = [](const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    const std::vector<float>& table = probe.curve().table();
    for (int i = 0; i < CubicBezierCurve::kTableSize; ++i) {
        const float t = static_cast<float>(i) / (CubicBezierCurve::kTableSize - 1);
        curveFrame f;
        probe.localFrame_t(t, f);
        if (std::isfinite(table[i]) && finite(probe.point_t(t)) && finite(f.side) && finite(f.tangent) &&
            finite(f.normal))
            continue;
        int segment = 0;
        float u = 0.0f;
        probe.curve().locate(t, segment, u);
        // A failure right at a point belongs to the segment that ends there.
        return (u > 0.0f || segment == 0) ? segment + 1 : segment;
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
        const int bad = firstNonFiniteRecord(read);
        if (bad >= 0)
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
