// The part of the shape-synthesis state the line set itself handles: its synthesis context,
// reached through the operations the synthesis library installed with it.
#include "linedrawing/MultiPolygon.h"

void CMultiPolygon::resetSynthesis()
{
    if (SynthesisContext* c = m_synthesis.get())
        m_synthesis.ops()->reset(*c);
}

void CMultiPolygon::setSynthesisViewTransform()
{
    if (SynthesisContext* c = m_synthesis.get())
        m_synthesis.ops()->setViewTransform(*c, m_scale, m_offsetX, m_offsetY);
}

void CMultiPolygon::forgetSynthesisLine(const CPolygon* line)
{
    SynthesisContext* c = m_synthesis.get();
    if (c && m_synthesis.ops()->forgetLine)
        m_synthesis.ops()->forgetLine(*c, line);
}
