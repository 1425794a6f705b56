/*
 * Keeps the one guard in a function-local static and lets a replacement go on whenever no guard is
 * installed.
 */
#include "linedrawing/SynthesisReplaceGuard.h"

SynthesisReplaceGuard& synthesisReplaceGuard()
{
    static SynthesisReplaceGuard guard;
    return guard;
}

bool synthesisMayBeReplaced(CMultiPolygon& set, const std::string& operation)
{
    const SynthesisReplaceGuard& guard = synthesisReplaceGuard();
    return !guard || guard(set, operation);
}
