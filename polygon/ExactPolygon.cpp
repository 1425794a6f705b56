/*
 * Frees exact copies and reverses one in place, flipping the outer ring and every hole.
 */
#include "polygon/ExactPolygon.h"

void ExactPolygonDeleter::operator()(ExactPolygon* p) const
{
    delete p;
}

void reverseExactPolygon(ExactPolygon& p)
{
    p.plg.outer_boundary().reverse_orientation();
    for (auto it = p.plg.holes_begin(); it != p.plg.holes_end(); ++it)
        it->reverse_orientation();
}
