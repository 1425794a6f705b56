#include "polygon/PolygonGlobals.h"

double g_screenHitTolerance = 6.0;
double g_pickRadius = 4.0;
double g_worldPickTolerance = 4.0;

int g_polygonDefaultFill = 1;
std::uint32_t g_polygonDefaultFillRGB = 200u | (250u << 8) | (250u << 16);
std::uint32_t g_polygonDefaultLineRGB = 0u;
std::uint32_t g_polygonDefaultVertexRGB = 255u | (69u << 8) | (0u << 16);
unsigned int g_polygonDefaultPenWidth = 1;

bool g_useFitDirections = false;

int g_deformMethod = 1;
bool g_deformWeighted = false;
float g_deformFalloff = 0.5f;
bool g_normaliseFrameAxes = false;
bool g_deformOut2D = true;
bool g_deformOut3D = true;
float g_frameConstraintWeight = 10000.0f;
float g_positionConstraintWeight = 1000.0f;
std::uint32_t g_interiorPointRandomState = 1u;

std::int32_t g_tessWindingRule = 0;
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
    g_useFitDirections = false;
    g_deformMethod = 1;
    g_deformWeighted = false;
    g_deformFalloff = 0.5f;
    g_normaliseFrameAxes = false;
    g_deformOut2D = true;
    g_deformOut3D = true;
    g_frameConstraintWeight = 10000.0f;
    g_positionConstraintWeight = 1000.0f;
    g_interiorPointRandomState = 1u;
    g_tessWindingRule = 0;
    g_splineSampleStep = 5.0;
}
