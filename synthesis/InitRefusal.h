#pragma once
// What makes a shape one that "Init synthesis" refuses before it analyses or slices anything.
#include <string>

class CMultiPolygon;

// The box text naming why the set's shapes cannot be synthesized whatever the options, empty when
// they can as far as their geometry and size go: the first defect of the shapes (see
// firstShapeDefect), a box too large for the strip analysis's raster, or a shape too small for
// three slice positions. A size refusal names the size to scale the shape to about its centre,
// and the "uniform" and "#Slice:" settings where those in force would not do there: Init takes
// the shape so scaled with the slicing in force (g_uniformSlicing; `sliceNum` is the "#Slice:"
// count it would cut uniform slices into) or with the settings named. CMultiPolygon::
// initSynthesis refuses on the same text; callers that analyse the set before initialising ask
// first. The set's bounding box is recomputed; nothing else changes.
std::string initSynthesisShapeRefusal(CMultiPolygon& set, int sliceNum);
