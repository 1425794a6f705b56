#pragma once
// A kd-tree over the vertices of one line (ANN, dimension 2, bucket size 1, suggested split
// rule), owning both its point array and the tree. Every query is exact and answers squared
// Euclidean distances.
//
// ANN ends the process when it is asked for more neighbours than it holds points, so every
// query clamps k to the point count. ANN keeps its search state in globals: queries must not
// run in parallel (the line analyses run on the user-interface thread only).
#include <vector>

#include "polygon/Point.h"

class ANNkd_tree;
class CPolygon;

class LineKdTree {
public:
    // A tree over the given points, in order (index i = point i). An empty list gives a tree
    // that finds nothing.
    explicit LineKdTree(const std::vector<Point2D>& points);
    // A tree over the outer vertices of a line.
    explicit LineKdTree(const CPolygon& line);
    ~LineKdTree();
    LineKdTree(const LineKdTree&) = delete;
    LineKdTree& operator=(const LineKdTree&) = delete;

    int size() const { return m_count; }
    Point2D point(int i) const;

    // The min(k, size()) nearest points to (x, y), nearest first: indices into `idx`, squared
    // distances into `sqDists` (both must hold that many entries). Returns the number found: a
    // point whose squared distance overflows is not found. The vector form keeps only those.
    int kSearch(double x, double y, int k, int* idx, double* sqDists) const;
    int kSearch(double x, double y, int k, std::vector<int>& idx, std::vector<double>& sqDists) const;
    // Fixed-radius search: returns how many points lie within sqRadius (squared distance) and
    // writes the nearest min(k, that count, size()) of them (k = 0 only counts).
    int frSearch(double x, double y, double sqRadius, int k, int* idx, double* sqDists) const;

    // Number of trees alive in the process.
    static int liveTrees();
    // Releases ANN's shared state (annClose) when no tree is alive; a tree still alive would
    // otherwise keep a pointer to the released state.
    static void closeLibraryIfUnused();

private:
    void build(const std::vector<Point2D>& points);

    double** m_points = nullptr;  // ANN point array
    ANNkd_tree* m_tree = nullptr;
    int m_count = 0;
};
