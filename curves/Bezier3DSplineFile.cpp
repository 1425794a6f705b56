// The "spacecurve" file of the Bézier spline.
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

// The records of a "spacecurve" file; false with the failure kept in the reader.
bool readRecords(CurveTokenReader& reader, std::vector<BezierRecord>& read)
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
        }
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
    if (!readRecords(reader, read)) {
        showWarningMessage("Bezier3DSpline::load() has quit. %s", reader.errorText().c_str());
        return false;
    }
    clear();
    m_curve.records() = std::move(read);
    m_curve.markStale();
    std::fprintf(stderr, "%d control points loaded.\n", numCtrlPts());
    return true;
}
