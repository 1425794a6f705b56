// Dialog template 152, the "Polygon and Region" panel. The synthesis column sits in the top-left
// corner, the only part the panel's fixed window shows; every other group lies to its right and
// is reached by moving the keyboard focus (Tab) or through the shortcuts.
#include <algorithm>
#include <initializer_list>
#include <tuple>

#include "res/Resources.h"

namespace res {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using K = ControlKind;

// Places controls left to right in a column of a given width, wrapping to the next row.
class Flow {
public:
    // x is both the column's left edge (m_x0) and the starting cursor, and y is the top of the
    // first row. out is held by reference, so the vector must outlive the Flow. All five Flows
    // below append to t.controls one after another, so controls are stored column by column.
    Flow(std::vector<ControlTemplate>& out, int x, int y, int width) : m_out(out), m_x0(x), m_x(x), m_y(y), m_w(width)
    {
    }
    // The control is placed at the cursor, and the cursor then moves by its width plus a 2-unit
    // gap. Example from the first column (x 4, width 140, right limit 144): Load (32) sits at 4,
    // Init synthesis (60) at 38, and output (40) at 100 because 100+40 ≤ 144; the cursor ends at
    // 142.
    Flow& add(K kind, int id, const char* caption, int w, int h = 12, unsigned style = 0)
    {
        // A control wraps only if the row already holds something, so a control wider than the
        // column is still placed, alone on its row, and overflows rather than wrapping forever.
        if (m_x > m_x0 && m_x + w > m_x0 + m_w)
            newRow();
        m_out.push_back({kind, id, caption, m_x, m_y, w, h, style});
        m_x += w + 2;
        // Every control in this file uses height 12, so every row is 12 high and rows sit 14
        // apart.
        m_rowH = std::max(m_rowH, h);
        return *this;
    }
    // The next row starts 2 units below the tallest control of this one. Called on an empty row
    // (m_rowH 0), it still moves down by 2.
    Flow& newRow()
    {
        m_x = m_x0;
        m_y += m_rowH + 2;
        m_rowH = 0;
        return *this;
    }
    // A group box caption line; the box itself is drawn around the rows that follow by `close`.
    Flow& box(const char* caption, int id = -1)
    {
        // Only one pending box is held. A second box before close would overwrite it, so boxes
        // cannot nest, and in this file each box is closed before the next one opens.
        m_boxId = id;
        // Finishes a partly filled row so the caption starts on a fresh line. After a newRow or
        // close the cursor is already at m_x0 and m_rowH is 0.
        if (m_x > m_x0)
            newRow();
        m_boxY = m_y;
        m_boxCaption = caption;
        // Reserves 9 units above the first row inside the box for its caption.
        m_y += 9;
        return *this;
    }
    Flow& close()
    {
        // Ends a half-filled row so the box also encloses that row's controls.
        if (m_x > m_x0)
            newRow();
        // The group box is appended after the controls it surrounds. It is 2 units wider than the
        // column on each side, spans from the caption line to the current row top plus 1, and
        // carries the id given to box (-1 by default). First-column example: box("Show") at y 17
        // (caption to 26), rows at 26 and 40, then close moves to 54 and stores the box at x 2, y
        // 17, w 144, h 38.
        m_out.push_back({K::GroupBox, m_boxId, m_boxCaption, m_x0 - 2, m_boxY, m_w + 4, m_y - m_boxY + 1, 0});
        // Leaves a 3-unit gap below the box before the next row.
        m_y += 3;
        return *this;
    }
    // The bottom edge of the current row, which is just m_y after a newRow or close, since those
    // reset m_rowH.
    int bottom() const { return m_y + m_rowH; }

private:
    std::vector<ControlTemplate>& m_out;
    // m_x0 is the fixed left edge and m_w the column width; m_x and m_y are the cursor, m_y being
    // the top of the current row.
    int m_x0, m_x, m_y, m_w;
    int m_rowH = 0;
    // Saved by box for close: the top of the box, its id and its caption. The caption pointer is
    // stored as given, so callers pass string literals.
    int m_boxY = 0;
    int m_boxId = -1;
    const char* m_boxCaption = "";
};

// Passed as the style of the first radio button of each set, and of a control soon after each set
// (such as 1650, 1450, 1382 or "Line Width:"), so each radio set is bracketed by controls with
// this style.
constexpr unsigned G = platform::kStyleGroup;

}  // namespace

// A new template is built on every call; unlike the menus, nothing here is cached. The five
// columns start at x 4, 160, 320, 480 and 640; the last one ends at 790, inside the width of 906.
platform::DialogTemplate makePolygonRegionTemplate()
{
    platform::DialogTemplate t;
    t.resourceId = IDD_POLYGON_REGION;
    t.caption = "Polygon and Region";
    t.w = 906;
    t.h = 403;
    t.fontName = "微软雅黑";
    t.fontPointSize = 9;
    // All controls go into t.controls through this reference, and t is returned by value at the
    // end.
    std::vector<ControlTemplate>& c = t.controls;

    // ---- The synthesis column (visible part of the window).
    Flow s(c, 4, 3, 140);
    // The three buttons fill the first row up to x 142; output still fits because 100+40 does not
    // pass 144.
    s.add(K::PushButton, 32868, "Load", 32)
        .add(K::PushButton, 1284, "Init synthesis", 60)
        .add(K::PushButton, 1509, "output", 40);
    // The pending row is closed first, so the caption lands at y 17 and the first check box row at
    // 26.
    s.box("Show");
    s.add(K::CheckBox, 1493, "region", 40).add(K::CheckBox, 1481, "auxdata", 44).add(K::CheckBox, 1508, "handle", 40);
    // contour would end at 178, past the 144 limit, so it wraps to the row at y 40 while the first
    // three check boxes share the row at 26.
    s.add(K::CheckBox, 1492, "contour", 44);
    s.close();
    s.add(K::CheckBox, 1525, "onCurve", 42)
        .add(K::CheckBox, 1533, "loopy", 32)
        .add(K::CheckBox, 1631, "closed ring", 52);
    s.add(K::CheckBox, 1540, "edit", 28).add(K::PushButton, 1537, "load", 26).add(K::PushButton, 1542, "set", 22);
    // The explicit newRow keeps the next label from sharing del's row, even if it would fit.
    s.add(K::PushButton, 1541, "del", 22).newRow();
    // Label, edit, slider and check box take 26+2+20+2+60+2+28 = 140, exactly one column width, so
    // the set fills a row. The next "#hole*" label therefore wraps on its own.
    s.add(K::Static, -1, "#part*", 26)
        .add(K::Edit, 1586, "", 20)
        .add(K::Slider, 1585, "", 60, 12)
        .add(K::CheckBox, 1596, "Auto", 28);
    s.add(K::Static, -1, "#hole*", 26)
        .add(K::Edit, 1658, "", 20)
        .add(K::Slider, 1637, "", 60, 12)
        .add(K::CheckBox, 1659, "Auto", 28);
    // 30+2+34+2+70 leaves the cursor at 144, so "upbnd" starts a new row.
    s.add(K::Static, -1, "autoCor*", 30).add(K::Edit, 1523, "", 34).add(K::Slider, 1531, "", 70, 12);
    s.add(K::Static, -1, "upbnd", 22)
        .add(K::Edit, 1543, "", 24)
        .add(K::PushButton, 1604, ">>", 20)
        .add(K::Edit, 1609, "", 34);
    s.add(K::Static, -1, "frameAlign*", 40)
        .add(K::Edit, 1532, "", 26)
        .add(K::Static, -1, "max!", 18)
        .add(K::Edit, 1662, "", 20);
    s.add(K::Static, -1, "offRt", 20)
        .add(K::Edit, 1589, "", 26)
        .add(K::Static, -1, "#Slice:", 26)
        .add(K::Edit, 1474, "", 20);
    s.add(K::CheckBox, 1612, "synthing*", 44).add(K::CheckBox, 1477, "seamless*", 46).add(K::CheckBox, 1520, "put", 26);
    s.add(K::Static, -1, "screen shot loops=", 66).add(K::Edit, 1627, "", 34);

    // ---- File commands, drawing tools, selection and line editing.
    Flow m(c, 160, 3, 150);
    // This column runs from 160 to 310. Save and Add take one row, and newRow drops the first
    // radio button to the row at y 17.
    m.add(K::PushButton, 32869, "Save", 32).add(K::PushButton, 32870, "Add", 32).newRow();
    m.add(K::RadioButton, 1070, "Polygon", 38, 12, G).add(K::RadioButton, 1071, "draw curve", 48);
    // Polygon ends at 200, draw curve at 250, ■ at 272 and ● at 294. The edit that follows would
    // reach 314 > 310, so it wraps.
    m.add(K::RadioButton, 1072, "■ ", 20).add(K::RadioButton, 1073, "●", 20);
    m.add(K::Edit, 1478, "", 20).add(K::Static, -1, "deg", 14).add(K::Edit, 1650, "", 24, 12, G);
    m.add(K::PushButton, 1074, "Pick", 28).add(K::PushButton, 1075, "Move V", 32);
    m.box("Manage Lines");
    // Structured bindings unpack each tuple into id, caption and width. The Flow wraps these
    // twenty buttons across rows by their widths, in this order.
    for (auto [id, cap, w] : std::initializer_list<std::tuple<int, const char*, int>>{{1085, "del", 20},
                                                                                      {1086, "All", 20},
                                                                                      {1506, "Invert", 28},
                                                                                      {1087, "Reverse", 34},
                                                                                      {1090, "Split", 24},
                                                                                      {1186, "close/open", 44},
                                                                                      {1502, "boundary", 38},
                                                                                      {1187, "holes", 26},
                                                                                      {1518, "edit holes", 42},
                                                                                      {1352, "Lnk2", 24},
                                                                                      {1427, "-", 12},
                                                                                      {1428, "+", 12},
                                                                                      {1091, "swap", 24},
                                                                                      {1486, "shuffle", 30},
                                                                                      {1483, "Reset Order", 48},
                                                                                      {1377, "Straight", 34},
                                                                                      {1386, "MergeShortSeg", 56},
                                                                                      {1387, "Simplifying Fit", 60},
                                                                                      {1410, "Detect Foldover", 62},
                                                                                      {1423, "Len Stat", 34}})
        m.add(K::PushButton, id, cap, w);
    m.add(K::CheckBox, 1092, "Group", 32);
    m.add(K::Static, -1, "SegLen:", 28).add(K::Edit, 1385, "", 24);
    m.add(K::PushButton, 1494, "rotate", 28).add(K::Edit, 1495, "", 24).newRow();
    m.add(K::PushButton, 1444, "PickByLen", 42).add(K::Edit, 1334, "", 28).add(K::RadioButton, 1005, "<=", 22, 12, G);
    m.add(K::RadioButton, 1445, ">", 20).newRow();
    m.add(K::PushButton, 1446, "PickByIdx", 42)
        .add(K::Edit, 1450, "", 28, 12, G)
        .add(K::RadioButton, 1447, "<=", 22, 12, G);
    m.add(K::RadioButton, 1448, ">", 20);
    m.close();
    m.box("Show");
    // Only the first check box (1081) carries G; the rest get style 0.
    for (auto [id, cap, w] : std::initializer_list<std::tuple<int, const char*, int>>{{1081, "curve", 30},
                                                                                      {1082, "vertex", 32},
                                                                                      {1083, "vertex idx", 44},
                                                                                      {1227, "x y", 24},
                                                                                      {1285, "line idx", 38},
                                                                                      {1089, "normal", 34},
                                                                                      {1489, "orientation", 48},
                                                                                      {1415, "endDir", 32},
                                                                                      {1084, "colorize", 38}})
        m.add(K::CheckBox, id, cap, w, 12, id == 1081 ? G : 0);
    // The fit button sits inside the Show box, after the last check box.
    m.add(K::PushButton, 1417, "fit", 20);
    m.close();
    m.box("Line Dash Type");
    m.add(K::RadioButton, 1432, "Solid", 30, 12, G)
        .add(K::RadioButton, 1433, "Dash", 28)
        .add(K::RadioButton, 1437, "Dot", 24);
    m.add(K::RadioButton, 1434, "DashDot", 38)
        .add(K::RadioButton, 1435, "Dashdotdot", 46)
        .add(K::RadioButton, 1436, "custom", 34);
    m.close();
    m.add(K::Static, -1, "Line Width:", 40, 12, G).add(K::Slider, 1439, "", 76).add(K::CheckBox, 1507, "*10", 24);
    m.add(K::PushButton, 1441, "lineColor", 38)
        .add(K::PushButton, 1443, "fillColor", 38)
        .add(K::CheckBox, 1471, "filled", 30);
    m.add(K::Edit, 1472, "", 22).add(K::PushButton, 1642, "loadTexTo", 40).add(K::CheckBox, 1641, "region", 32);
    m.add(K::CheckBox, 1652, "line", 26);

    // ---- Line analysis.
    Flow a(c, 320, 3, 150);
    // This box gets a real id, IDC_SAMPLE_BOX (1095), instead of -1. The slider added next uses
    // 1093, the value the header names IDC_SAMPLE_SLIDER.
    a.box("Sample", IDC_SAMPLE_BOX);
    a.add(K::Slider, 1093, "", 100)
        .add(K::CheckBox, 1094, "keep", 30)
        .add(K::Edit, 1314, "", 24)
        .add(K::PushButton, 1298, "Fal", 20);
    a.add(K::Edit, 1323, "", 20).add(K::PushButton, 1322, "Filt>", 24).add(K::PushButton, 1290, "ConvexHull", 44);
    a.add(K::CheckBox, 1291, "see", 24).add(K::Edit, 1310, "", 26).add(K::PushButton, 1308, "OffsetTwins", 46);
    a.add(K::CheckBox, 1309, "see", 24).add(K::PushButton, 1315, "Div", 20).add(K::PushButton, 1390, "PCABBox", 36);
    a.add(K::Edit, 1313, "", 30).add(K::PushButton, 1342, "Div @", 26).add(K::RadioButton, 1378, "AcuteAng", 40, 12, G);
    a.add(K::RadioButton, 1379, "HighCurv", 40)
        .add(K::RadioButton, 1380, "HighFitError", 50)
        .add(K::CheckBox, 1382, "straight", 36, 12, G);
    a.close();
    a.box("Condense");
    // 1296 is a static with its own id and an empty caption, unlike the label statics, which all
    // use -1.
    a.add(K::CheckBox, 1295, "KNN", 26).add(K::Static, 1296, "", 20).add(K::Edit, 1250, "", 28);
    a.add(K::PushButton, 1299, "Attract", 30)
        .add(K::PushButton, 1301, "Converge2Thred:", 60)
        .add(K::Edit, 1300, "", 24);
    a.add(K::RadioButton, 1303, "PCA", 26, 12, G)
        .add(K::RadioButton, 1304, "LS", 22)
        .add(K::Static, -1, "Drag:", 20, 12, G);
    a.add(K::Edit, 1305, "", 22).add(K::PushButton, 1307, "Group", 28);
    a.close();
    a.box("Geometric Clustering");
    // The labels and edits of the clustering formula are laid out in a row like any other controls
    // and wrap wherever the widths fall.
    a.add(K::Static, -1, "S:", 10).add(K::Edit, 1312, "", 24).add(K::Static, -1, "+A(<", 18).add(K::Edit, 1394, "", 22);
    a.add(K::Static, -1, ")×", 10).add(K::Edit, 1397, "", 20).add(K::PushButton, 1311, "All", 20);
    a.add(K::PushButton, 1320, "2", 12).add(K::CheckBox, 1325, "Prog", 26).add(K::CheckBox, 1326, "LenWt", 30);
    a.add(K::CheckBox, 1393, "Fit", 20).add(K::CheckBox, 1321, "Toplevel", 38).add(K::CheckBox, 1442, "Input", 28);
    a.add(K::CheckBox, 1302, "Group", 30).add(K::PushButton, 1324, "Save", 24);
    a.close();
    a.box("CloseObject");
    a.add(K::PushButton, 1335, "ClosedContour", 54).add(K::CheckBox, 1336, "See", 22).add(K::CheckBox, 1341, "V?", 20);
    a.add(K::Static, -1, "Lamda:", 24)
        .add(K::Edit, 1338, "", 28)
        .add(K::Static, -1, "N:", 10)
        .add(K::Edit, 1339, "", 16);
    a.add(K::Static, -1, "MaxDist:", 30)
        .add(K::Edit, 1340, "", 26)
        .add(K::Static, -1, "Alpha:", 22)
        .add(K::Edit, 1337, "", 22);
    a.close();
    a.add(K::PushButton, 1458, "MakeTraceLine", 56)
        .add(K::Static, -1, "Trace Line Curvy:", 60)
        .add(K::Slider, 1459, "", 80);
    a.add(K::CheckBox, 1460, "See", 24);

    // The Junction and slicing column, from x 480 to 630.
    Flow j(c, 480, 3, 150);
    j.box("Junction");
    j.add(K::PushButton, 1346, "Detect", 30).add(K::CheckBox, 1345, "see", 24).add(K::CheckBox, 1429, "cross", 28);
    j.add(K::Static, -1, "minGap:", 28).add(K::Edit, 1347, "", 24).add(K::PushButton, 1356, "relink", 28);
    j.add(K::Static, -1, "FitAng Radius:", 52).add(K::Edit, 1355, "", 26).add(K::Static, -1, "AngDiff Thred:", 52);
    // Each filter takes a 70-wide label and a 50-wide slider; its value edit starts the next
    // line's call, so the wrap decides where each triple breaks.
    j.add(K::Edit, 1357, "", 26).add(K::Static, -1, "Radius Scale Filter:", 70).add(K::Slider, 1350, "", 50);
    j.add(K::Edit, 1354, "", 24).add(K::Static, -1, "Min Angle Filter:", 70).add(K::Slider, 1351, "", 50);
    j.add(K::Edit, 1349, "", 24).add(K::Static, -1, "Min Coinear Angle:", 70).add(K::Slider, 1361, "", 50);
    j.add(K::Edit, 1353, "", 24).add(K::Static, -1, "Min Pairing Dist:", 70).add(K::Slider, 1362, "", 50);
    // 1363 is a static with an id and an initial text, unlike the unnamed label statics.
    j.add(K::Edit, 1359, "", 24).add(K::PushButton, 1358, "Analysis", 34).add(K::Static, 1363, "No.JuncPairs: 0", 70);
    j.close();
    j.box("intersection and slicing");
    j.add(K::PushButton, 1114, "triangulate", 46).add(K::Static, -1, "area", 18).add(K::Edit, 1198, "", 30);
    j.add(K::CheckBox, 1503, "alone", 28).add(K::CheckBox, 1504, "CDT", 24).add(K::PushButton, 1512, "3d cookie", 40);
    j.add(K::Static, -1, "thick", 20).add(K::Edit, 1514, "", 24).add(K::PushButton, 1484, "slice once", 40);
    j.add(K::CheckBox, 1485, "moving slicing", 58).add(K::CheckBox, 1498, "by region", 42);
    j.add(K::PushButton, 1499, "intersect", 36)
        .add(K::PushButton, 1500, "apply", 26)
        .add(K::PushButton, 1657, "move slc", 36);
    j.close();

    // ---- "2D Shape Synthesis" and "cost functin".
    Flow y(c, 640, 3, 150);
    y.box("2D Shape Synthesis");
    y.add(K::Static, -1, "thickness", 34).add(K::Edit, 1603, "", 24).add(K::Static, -1, "filterThin", 34);
    y.add(K::Edit, 1645, "", 24).add(K::Static, -1, "[jumpBnd]", 34).add(K::Edit, 1602, "", 24);
    y.add(K::CheckBox, 1515, "resample", 38)
        .add(K::CheckBox, 1588, "uniform", 36)
        .add(K::CheckBox, 1605, "fairing", 34);
    y.add(K::Static, -1, "lock_wt:", 28).add(K::Edit, 1607, "", 24).add(K::CheckBox, 1628, "gapGroup", 40);
    y.add(K::CheckBox, 1643, "handleSlice", 46).add(K::CheckBox, 1580, "large table", 46);
    y.add(K::CheckBox, 1480, "no broken piece", 62).add(K::CheckBox, 1521, "single object", 56);
    y.add(K::CheckBox, 1522, "reverse", 36)
        .add(K::CheckBox, 1576, "out 2 2d", 38)
        .add(K::CheckBox, 1577, "out 2 3d", 38);
    // laplacian opens a new radio set with G, and the check box 1529 after linear Rotation carries
    // G as well.
    y.add(K::RadioButton, 1527, "laplacian", 40, 12, G).add(K::RadioButton, 1528, "linear Rotation", 60);
    y.add(K::CheckBox, 1529, "reunify_localFrame", 72, 12, G).add(K::CheckBox, 1530, "use fit dir", 44);
    y.add(K::CheckBox, 1488, "endpoints deform", 66).add(K::CheckBox, 1490, "freedrag", 38);
    y.add(K::CheckBox, 1623, "save pieceBypiece", 70).add(K::PushButton, 1624, "dump raw piece", 60);
    y.add(K::PushButton, 1663, "load scrpt", 40)
        .add(K::PushButton, 1664, "save scrpt", 40)
        .add(K::PushButton, 1590, "rsp analyze", 46);
    y.add(K::PushButton, 1196, "test", 22);
    y.close();
    y.box("cost functin");
    // midpoint starts the cost radio set with G, and the check box 1618 after dictate again
    // carries G.
    y.add(K::RadioButton, 1584, "midpoint", 38, 12, G)
        .add(K::RadioButton, 1598, "sliding", 34)
        .add(K::RadioButton, 1600, "dictate", 34);
    y.add(K::CheckBox, 1618, "center_align_counted", 80, 12, G).add(K::CheckBox, 1619, "width_diff_counted", 70);
    y.add(K::CheckBox, 1630, "unified sli cost", 62);
    y.add(K::Static, -1, "smooth weight:", 50).add(K::Edit, 1516, "", 24).add(K::PushButton, 1570, "initcost*", 36);
    y.add(K::Static, -1, "center_align_thred:", 70).add(K::Edit, 1595, "", 50);
    y.add(K::Static, -1, "width_diff_thred:", 70).add(K::Edit, 1597, "", 50);
    y.add(K::Static, -1, "width_sum_thred:", 70).add(K::Edit, 1587, "", 50);
    y.close();
    // The template is returned by value, so the caller owns its controls.
    return t;
}

}  // namespace res
