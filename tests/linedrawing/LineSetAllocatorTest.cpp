// Line sets under the allocator settings the workbench makes at start-up: large sets loaded,
// appended, edited vertex by vertex, thinned and freed keep exactly what they were given.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "linedrawing/MultiPolygon.h"
#include "support/Allocator.h"
#include "tests/common/TestUtil.h"

namespace {

double coordinate(int line, int k) { return (line % 97) * 1.5 + k * 0.75 + (line / 97) * 0.125; }

// n two-point polylines; polyline i has the points (c(i,0), c(i,1)) and (c(i,2), c(i,3)).
std::string arcText(int n)
{
    std::string s;
    char buf[96];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "P%d\n%.4f,%.4f\n%.4f,%.4f\nEND\n", i, coordinate(i, 0), coordinate(i, 1),
                      coordinate(i, 2), coordinate(i, 3));
        s += buf;
    }
    return s + "END\n";
}

constexpr int kHeight = 1000;

// Line `line` holds polyline `i` of arcText as read (y flipped by kHeight).
void expectPolyline(const CPolygon* line, int i)
{
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->getVertexNum(), 2);
    EXPECT_DOUBLE_EQ(line->m_pts[0]->x, coordinate(i, 0));
    EXPECT_DOUBLE_EQ(line->m_pts[0]->y, kHeight - coordinate(i, 1));
    EXPECT_DOUBLE_EQ(line->m_pts[1]->x, coordinate(i, 2));
    EXPECT_DOUBLE_EQ(line->m_pts[1]->y, kHeight - coordinate(i, 3));
}

class LineSetAllocatorTest : public ::testing::Test {
protected:
    // Under a sanitizer's allocator the settings are not taken; the set must behave the same.
    void SetUp() override { tuneAllocator(); }
    qmtest::StdoutCapture console;  // the loaders print a line each
};

TEST_F(LineSetAllocatorTest, LoadAppendEditRemoveAndReloadKeepTheLines)
{
    constexpr int n = 3000;
    const std::string text = arcText(n);
    CMultiPolygon set;
    ASSERT_TRUE(set.loadArcText(text, "lines.arc", false, kHeight));
    ASSERT_TRUE(set.loadArcText(text, "lines.arc", true, kHeight));
    ASSERT_EQ(set.getLineNum(), 2 * n);
    for (int k = 0; k < 2 * n; k += 7) {
        expectPolyline(set.getLine(k), k % n);
        EXPECT_EQ(set.getLine(k)->m_id, k);
    }

    // Vertices replaced, inserted, erased and resampled on every tenth line.
    for (int k = 0; k < 2 * n; k += 10) {
        CPolygon* line = set.getLine(k);
        switch ((k / 10) % 4) {
        case 0:
            line->setVertexCopies({Point2D(1.0, 2.0), Point2D(3.0, 4.0), Point2D(5.0, 6.0)});
            break;
        case 1:
            line->insertVertex(1, new Point2D(-1.0, -2.0));
            line->update(true);
            break;
        case 2:
            line->addVertex(7.0, 8.0);
            line->eraseVertex(0);
            break;
        default:
            line->resampleUniform(5);
            break;
        }
    }
    for (int k = 0; k < 2 * n; k += 10) {
        const CPolygon* line = set.getLine(k);
        switch ((k / 10) % 4) {
        case 0:
            ASSERT_EQ(line->getVertexNum(), 3);
            EXPECT_DOUBLE_EQ(line->m_pts[2]->x, 5.0);
            EXPECT_DOUBLE_EQ(line->m_pts[2]->y, 6.0);
            break;
        case 1:
            ASSERT_EQ(line->getVertexNum(), 3);
            EXPECT_DOUBLE_EQ(line->m_pts[1]->x, -1.0);
            EXPECT_DOUBLE_EQ(line->m_pts[2]->x, coordinate(k % n, 2));
            break;
        case 2:
            ASSERT_EQ(line->getVertexNum(), 2);
            EXPECT_DOUBLE_EQ(line->m_pts[0]->x, coordinate(k % n, 2));
            EXPECT_DOUBLE_EQ(line->m_pts[1]->x, 7.0);
            break;
        default:
            ASSERT_EQ(line->getVertexNum(), 5);
            EXPECT_NEAR(line->m_pts[0]->x, coordinate(k % n, 0), 1e-4);
            EXPECT_NEAR(line->m_pts[4]->x, coordinate(k % n, 2), 1e-4);
            break;
        }
    }

    // Every third line removed: the others move up in order and are renumbered.
    std::vector<int> removed;
    for (int k = 0; k < 2 * n; k += 3)
        removed.push_back(k);
    set.removePolygons(removed, false);
    ASSERT_EQ(set.getLineNum(), 2 * n - static_cast<int>(removed.size()));
    for (int j = 0; j < set.getLineNum(); j += 11) {
        const int k = j + j / 2 + 1;  // the j-th line kept: 1, 2, 4, 5, 7, ...
        EXPECT_EQ(set.getLine(j)->m_id, j);
        if (k % 10 != 0)
            expectPolyline(set.getLine(j), k % n);
    }

    // Appending again after the removals, then a fresh load in place of everything.
    const int kept = set.getLineNum();
    ASSERT_TRUE(set.loadArcText(text, "lines.arc", true, kHeight));
    ASSERT_EQ(set.getLineNum(), kept + n);
    expectPolyline(set.getLine(kept), 0);
    expectPolyline(set.getLine(kept + n - 1), n - 1);
    EXPECT_EQ(set.getLine(kept + n - 1)->m_id, kept + n - 1);
    tuneAllocator();  // a second call changes nothing
    ASSERT_TRUE(set.loadArcText(text, "lines.arc", false, kHeight));
    ASSERT_EQ(set.getLineNum(), n);
    for (int k = 0; k < n; k += 13)
        expectPolyline(set.getLine(k), k);
}

}  // namespace
