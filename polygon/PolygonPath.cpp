// The screen outline path: this polygon's screen points as one figure (closed or open), then the
// figures of every hole. The drawing layer fills it with the alternate (odd-even) rule.
// A polygon without screen points has an empty path, so an emptied polygon draws nothing.
#include "polygon/Polygon.h"

void CPolygon::updatePath()
{
    m_path.figures.clear();
    if (m_screenPts.empty())
        return;
    PathFigure own;
    own.points = m_screenPts;
    own.closed = m_closed;
    m_path.figures.push_back(std::move(own));
    for (const auto& hole : m_holes)
        if (hole)
            m_path.figures.insert(m_path.figures.end(), hole->m_path.figures.begin(), hole->m_path.figures.end());
}
