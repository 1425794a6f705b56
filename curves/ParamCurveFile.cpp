// The ".p3c" file of the curve on a surface.
#include <cstdio>

#include "support/Messages.h"
#include "curves/CurveTokens.h"
#include "curves/ParamCurve.h"
#include "platform/core/Text.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonText.h"
#include "polygon/Spline2D.h"

namespace {

// The most samples a curve read from a file may take (at the spline sampling step).
constexpr int kMaxP3cSamples = 200000;

}  // namespace

bool param3DCurve::writeP3c(const std::string& path) const
{
    // Writes the layout readP3cTokens reads back: a marker character, the count, one "x y" line
    // per point, then "e" and the closed flag as 1 or 0.
    std::string text = "\n#\n" + std::to_string(numCtrlPts()) + "\n";
    for (int i = 0; i < numCtrlPts(); ++i) {
        const Point2D* p = m_ctrlPolygon->getVertex(i);
        // %g keeps six significant digits, so a coordinate such as 123.4567 comes back as 123.457
        // after a write and a read.
        text += platform::formatClassic("%g %g\n", p->x, p->y);
    }
    text += "e\n";
    text += m_closed ? "1\n" : "0\n";
    return writeTextFileReplacing(path, text);
}

bool param3DCurve::readP3c(const std::string& path)
{
    const char* method = "param3DCurve::readP3c";
    CurveTokenReader reader;
    if (!reader.openFile(path)) {
        showWarningMessage("%s() has quit. Cannot open the file %s.", method, path.c_str());
        return false;
    }
    return readP3cTokens(reader);
}

bool param3DCurve::readP3cText(const std::string& text, const std::string& name)
{
    CurveTokenReader reader;
    reader.setText(text, name);
    return readP3cTokens(reader);
}

bool param3DCurve::readP3cTokens(CurveTokenReader& reader)
{
    // The file and the text entry points both report their warnings under the readP3c name.
    const char* method = "param3DCurve::readP3c";
    std::vector<Point2D> points;
    int closed = 0;
    char c = 0;
    // Blocks of a marker character, a count and that many points repeat until an 'e'. Every block
    // appends to one list, so blocks of 2 and 3 points make 5 control points.
    while (reader.nextChar(c) && c != 'e') {
        int count = 0;
        if (!reader.nextInt(count, "the number of control points"))
            break;
        if (count < 0) {
            reader.fail("the number of control points is negative");
            break;
        }
        // Each point takes two numbers, so a count above half of what the reader has left cannot
        // be met. Refusing it here also stops a huge count before the point loop runs.
        if (static_cast<std::size_t>(count) > reader.remaining() / 2) {
            reader.fail(platform::formatString("%d control points do not fit in the rest of the file", count));
            break;
        }
        for (int i = 0; i < count; ++i) {
            Point2D p;
            if (!reader.nextDouble(p.x, "a number") || !reader.nextDouble(p.y, "a number"))
                break;
            points.push_back(p);
        }
        if (reader.failed())
            break;
    }
    if (!reader.failed())
        reader.nextInt(closed, "the closed flag");
    // Every sample of the spline through the points is mapped onto the mesh: control points
    // strewn far apart would make millions of samples and hold the program for minutes.
    if (!reader.failed() && points.size() >= 2) {
        std::vector<double> xs, ys;
        for (const Point2D& p : points) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        CSpline2D spline(xs.data(), ys.data(), static_cast<int>(points.size()));
        spline.closed = closed != 0;
        spline.computeCoefficients();
        if (spline.totalSampleCount() > kMaxP3cSamples)
            reader.fail(platform::formatString("the curve through these control points would take more than %d samples",
                                               kMaxP3cSamples));
    }
    // Every failure arrives here before the control polygon is touched, so a bad file leaves the
    // current points, selection and closed flag as they were.
    if (reader.failed()) {
        showWarningMessage("%s() has quit. %s", method, reader.errorText().c_str());
        return false;
    }
    if (!m_ctrlPolygon)
        m_ctrlPolygon = std::make_unique<CPolygon>();
    m_ctrlPolygon->clear();
    for (const Point2D& p : points)
        m_ctrlPolygon->vertices().push_back(new Point2D(p));
    m_ctrlPolygon->update(true);
    m_selection.clear();
    m_selectedCtrlPt = -1;  // the points picked before are gone
    // Any nonzero flag is stored as 1, so a file whose flag is 5 is written back with 1.
    m_closed = closed != 0 ? 1 : 0;
    update();
    return true;
}
