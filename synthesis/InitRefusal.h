#pragma once
// What makes a shape one that "Init synthesis" refuses before it analyses or slices anything.
#include <string>

class CMultiPolygon;

// The box text naming why the set's shapes cannot be synthesized whatever the options, empty when
// they can as far as their geometry and size go: the first defect of the shapes (see
// firstShapeDefect), a box too large for the strip analysis's raster, or a shape too small for
// three slice positions. CMultiPolygon::initSynthesis refuses on the same text; callers that
// analyse the set before initialising ask first. The set's bounding box is recomputed; nothing
// else changes.
std::string initSynthesisShapeRefusal(CMultiPolygon& set);
