#pragma once
// Before a line set's synthesis model is replaced as a whole (built anew by its initialisation,
// or dropped with the lines when they are read anew from a file), whoever owns the set may keep
// it: the 2D document installs a guard that asks about a synthesized result no file holds. The
// set's own operations consult it before they change anything, so that no command that reaches
// them goes round the question.
#include <functional>
#include <string>

class CMultiPolygon;

// `operation` names what would replace the model ("Init synthesis", "Load"); true to go on.
using SynthesisReplaceGuard = std::function<bool(CMultiPolygon& set, const std::string& operation)>;

// The guard in force; empty: every replacement goes on.
SynthesisReplaceGuard& synthesisReplaceGuard();
// True when `set` may lose its synthesis model to `operation` (no guard, or the guard lets it).
bool synthesisMayBeReplaced(CMultiPolygon& set, const std::string& operation);
