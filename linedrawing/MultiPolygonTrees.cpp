// Adding and inserting lines, splitting a line at a vertex, and the per-line search trees.
#include <cstdio>

#include "linedrawing/MultiPolygon.h"

bool CMultiPolygon::addLine(CPolygon* line, bool append)
{
    if (!line)
        return false;
    if (line->getVertexNum() < 2) {
        delete line;  // ownership passed with the call
        return false;
    }
    // The trees no longer match the lines.
    invalidateSearchTrees();
    if (append) {
        // Only the new line needs its index: the others keep theirs.
        m_lines.push_back(line);
        line->m_id = getLineNum() - 1;
    } else {
        m_lines.insert(m_lines.begin(), line);
        updateLineIndices();
    }
    return true;
}

bool CMultiPolygon::insertLine(int i, CPolygon* line)
{
    if (!line)
        return false;
    if (i < 0 || i > getLineNum()) {
        delete line;
        return false;
    }
    m_lines.insert(m_lines.begin() + i, line);
    invalidateSearchTrees();
    updateLineIndices();
    return true;
}

CPolygon* CMultiPolygon::splitLineAtVertex(int& i, int& k)
{
    CPolygon* line = getLine(i);
    if (!line)
        return nullptr;
    const bool wasClosed = line->closed();
    std::unique_ptr<CPolygon> piece = line->splitAtVertex(k);
    invalidateSearchTrees();
    if (wasClosed) {
        k = 0;
        return nullptr;
    }
    if (!piece)
        return nullptr;
    CPolygon* raw = piece.release();
    insertLine(i, raw);
    k = 0;
    return raw;
}

void CMultiPolygon::invalidateSearchTrees()
{
    m_treesBuilt = false;
    m_kdTrees.clear();
}

void CMultiPolygon::buildSearchTrees(bool print)
{
    if (m_treesBuilt)
        return;
    if (print)
        std::printf("Build search tree:...");
    m_kdTrees.clear();
    m_kdTrees.reserve(m_lines.size());
    for (const CPolygon* line : m_lines)
        m_kdTrees.push_back(std::make_unique<LineKdTree>(*line));
    allocNeighborBuffers();
    m_treesBuilt = true;
    if (print)
        std::printf("done.\t%d ANN trees built;\n", static_cast<int>(m_kdTrees.size()));
}
