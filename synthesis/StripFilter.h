#pragma once
// The filter of the strip positions (CMultiPolygon::resliceAndFilter) worked out on the line set
// as it stands, without building or touching a synthesis model: "Init synthesis" asks it before
// anything is reset, so that a shape the filter would leave too few positions of is refused while
// the earlier model is still whole.
#include <vector>

#include "polygon/Point.h"

class CMultiPolygon;

// One cage of a built-in graph layout: the nodes of its edge as built, and its width
// (ArticulatedGraph.cpp). Layout 5 follows the set's bounding box as last computed.
struct LayoutCage {
    Point2D first;
    Point2D second;
    float width = 0.0f;
};
std::vector<LayoutCage> layoutCages(int layout, const CMultiPolygon& set);

// The strip positions (the set's m_slicePositions) that resliceAndFilter keeps with the graph of
// layout g_graphLayout: the same cuts, crossings and filter, computed on their own (Cages.cpp).
// The set's bounding box is recomputed; nothing else changes, nothing is printed.
std::vector<float> stripPositionsTheFilterKeeps(CMultiPolygon& set);

// The strip positions the filter keeps once the set's lines are scaled by `factor` about the
// centre of their box: the analysis of "rsp analyze" and then the filter above, worked out on a
// scaled copy with a decomposer of its own, quietly. The set's box is recomputed; nothing else
// changes. The raster of the copy is the scaled box's (see stripRasterSize).
std::vector<float> stripPositionsKeptAtScale(CMultiPolygon& set, double factor);
