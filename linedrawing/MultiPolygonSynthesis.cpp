// The part of the shape-synthesis state the line set itself resets and places on screen. The
// synthesis code adds its members to the synthesis block of MultiPolygon.h and handles them
// here: resetSynthesis empties them, setSynthesisViewTransform gives their polygons the set's
// view transform.
#include "linedrawing/MultiPolygon.h"

void CMultiPolygon::resetSynthesis() {}

void CMultiPolygon::setSynthesisViewTransform() {}
