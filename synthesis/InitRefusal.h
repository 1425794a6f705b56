#pragma once
// The defect of a shape that "Init synthesis" refuses before it analyses or slices anything.
#include <string>

class CMultiPolygon;

// The box text naming the first defect of the set's shapes (see firstShapeDefect), empty when
// the shapes can be synthesized as far as their geometry goes. CMultiPolygon::initSynthesis
// refuses on the same text; callers that analyse the set before initialising ask first.
std::string initSynthesisShapeDefect(const CMultiPolygon& set);
