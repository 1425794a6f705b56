#pragma once
// Records the line set keeps about places where lines meet (junctions at line ends) and the
// trace segments that sketch the pen's way through the set.

// One junction at a line end.
struct JunctionRecord {
    unsigned char type = 0;   // 0: the end lies exactly on a vertex of another line; 1: a gap
    double dist = 0.0;        // 0 for a touch; for a gap, from the end point to the meeting point
    int line = 0;             // the line whose end this is
    int endVertex = 0;        // 0 for the first end, vertex count - 1 for the last
    int otherLine = 0;        // the line met
    int otherVertex = 0;      // touched vertex, or first vertex of the segment met
    double x = 0.0, y = 0.0;  // the junction point
    // Unit branch directions at the junction (filled by findJunctionPairs): along the own line
    // away from the point, along the other line towards its first and towards its last vertex.
    double ownDir[2] = {0.0, 0.0};
    double lowerDir[2] = {0.0, 0.0};
    double upperDir[2] = {0.0, 0.0};
};

// A cubic Bezier segment p0, p1, p2, p3 in screen coordinates (fields in stored order).
struct TraceSegment {
    float p0[2] = {0.0f, 0.0f};
    float p3[2] = {0.0f, 0.0f};
    float p1[2] = {0.0f, 0.0f};
    float p2[2] = {0.0f, 0.0f};
};
