/*
 * Defines each polygon-wide setting declared in the header with its start value, and
 * resetPolygonGlobals writes the same values back. Every start value is written twice, once here
 * and once in the reset, so a default changed in only one place makes the state after a reset
 * differ from the state at program start.
 */
#include "polygon/PolygonGlobals.h"

double g_screenHitTolerance = 6.0;
double g_pickRadius = 4.0;
double g_worldPickTolerance = 4.0;

int g_polygonDefaultFill = 1;
// Red sits in bits 0 to 7, green in 8 to 15 and blue in 16 to 23.
std::uint32_t g_polygonDefaultFillRGB = 200u | (250u << 8) | (250u << 16);
std::uint32_t g_polygonDefaultLineRGB = 0u;
std::uint32_t g_polygonDefaultVertexRGB = 255u | (69u << 8) | (0u << 16);
unsigned int g_polygonDefaultPenWidth = 1;

bool g_useFitDirection = false;

int g_linearRotation = 1;
bool g_localFrameRebuild = false;
float g_localFrameFalloff = 0.5f;
float g_localFrameParam2 = 1.0f;
bool g_reunifyLocalFrame = false;
bool g_outTo2d = true;
bool g_outTo3d = true;
float g_frameConstraintWeight = 10000.0f;
float g_positionConstraintWeight = 1000.0f;
std::uint32_t g_interiorPointRandomState = 1u;

std::int32_t g_tessWindingRule = 0;
int g_triangleRefineRounds = 200;
double g_splineSampleStep = 5.0;

void resetPolygonGlobals()
{
    g_screenHitTolerance = 6.0;
    g_pickRadius = 4.0;
    g_worldPickTolerance = 4.0;
    g_polygonDefaultFill = 1;
    g_polygonDefaultFillRGB = 200u | (250u << 8) | (250u << 16);
    g_polygonDefaultLineRGB = 0u;
    g_polygonDefaultVertexRGB = 255u | (69u << 8) | (0u << 16);
    g_polygonDefaultPenWidth = 1;
    g_useFitDirection = false;
    g_linearRotation = 1;
    g_localFrameRebuild = false;
    g_localFrameFalloff = 0.5f;
    g_localFrameParam2 = 1.0f;
    g_reunifyLocalFrame = false;
    g_outTo2d = true;
    g_outTo3d = true;
    g_frameConstraintWeight = 10000.0f;
    g_positionConstraintWeight = 1000.0f;
    // Setting the state back to 1 restarts the generator's sequence from its start.
    g_interiorPointRandomState = 1u;
    g_tessWindingRule = 0;
    g_triangleRefineRounds = 200;
    g_splineSampleStep = 5.0;
}
