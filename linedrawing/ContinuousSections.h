#pragma once
// Runs of consecutive integers in a sorted set (the columns of a raster mask, the vertex runs
// of an overlap zone).
#include <set>
#include <utility>
#include <vector>

// Empties `sections`, then appends one (first, last) pair, both inclusive, for every maximal
// run of consecutive values, in ascending order. An empty set gives no section.
void scanContinuousSections(const std::set<int>& values, std::vector<std::pair<int, int>>& sections);
