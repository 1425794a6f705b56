// OpenGL drawing of a polygon's 3D point list.
#include <GL/gl.h>

#include "polygon/Polygon.h"

void CPolygon::draw3DGL() const
{
    if (m_pts3D.empty())
        return;
    glBegin(m_closed ? GL_LINE_LOOP : GL_LINE_STRIP);
    for (const Point3D& p : m_pts3D) {
        const double v[3] = {p.x, p.y, p.z};
        glVertex3dv(v);
    }
    glEnd();
}
