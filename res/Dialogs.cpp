// Dialog templates and the string table.
#include <map>

#include "res/Resources.h"

namespace res {
namespace {

using platform::ControlKind;
using platform::DialogTemplate;

// Form 101: the 3D option form, a strip of four groups below the 3D view.
DialogTemplate optionForm3D()
{
    using C = ControlKind;
    // G marks the first control of each run of radio buttons or check boxes in the first group
    // box: 1043 opens the four drawing-mode buttons, 1042 the four check boxes, 1047 the two view
    // buttons and 1049 the last three check boxes. Every other entry has 0 or kStyleHidden in that
    // last field. Entries with id -1 (group boxes and fixed labels) share that id, so they cannot
    // be told apart by id.
    constexpr unsigned G = platform::kStyleGroup;
    // The four group boxes lie side by side without overlapping: 4+112=116, 120+200=320,
    // 324+160=484 and 488+148=636. Each starts 4 after the previous one ends, and the last ends 4
    // short of the width 640. The 1480 "border" check box sits at 52,24, in the row of the "面+线"
    // button, and not beside 1481. Every non-negative id appears once in this list, but 1227,
    // 1250, 1480 and 1481 reappear in the other two template functions with other labels.
    return {IDD_OPTION_FORM_3D,
            "",
            0,
            0,
            640,
            92,
            "MS Shell Dlg",
            8,
            {
                {C::GroupBox, -1, "绘制图元", 4, 2, 112, 88, 0},
                {C::RadioButton, 1043, "点", 10, 12, 24, 10, G},
                {C::RadioButton, 1044, "线", 36, 12, 24, 10, 0},
                {C::RadioButton, 1004, "面", 62, 12, 24, 10, 0},
                {C::RadioButton, 1005, "面+线", 10, 24, 40, 10, 0},
                {C::CheckBox, 1042, "点反走样", 10, 36, 50, 10, G},
                {C::CheckBox, 1039, "线反走样", 62, 36, 50, 10, 0},
                {C::CheckBox, 1040, "平滑渲染", 10, 48, 50, 10, 0},
                {C::CheckBox, 1041, "cullback", 62, 48, 50, 10, 0},
                {C::RadioButton, 1047, "正交视图", 10, 60, 50, 10, G},
                {C::RadioButton, 1048, "透视视图", 62, 60, 50, 10, 0},
                {C::CheckBox, 1049, "显示纹理", 10, 72, 50, 10, G},
                {C::CheckBox, 1480, "border", 52, 24, 40, 10, 0},
                {C::CheckBox, 1481, "vnormal vct", 62, 72, 54, 10, 0},

                {C::GroupBox, -1, "颜色", 120, 2, 200, 88, 0},
                {C::Static, -1, "背景色", 126, 12, 30, 10, 0},
                {C::BlackFrame, 1026, "", 126, 22, 24, 12, 0},
                {C::Static, -1, "环境色", 156, 12, 30, 10, 0},
                {C::BlackFrame, 1027, "", 156, 22, 24, 12, 0},
                {C::Static, -1, "扩散色", 186, 12, 30, 10, 0},
                {C::BlackFrame, 1028, "", 186, 22, 24, 12, 0},
                {C::Static, -1, "高光色", 216, 12, 30, 10, 0},
                {C::BlackFrame, 1029, "", 216, 22, 24, 12, 0},
                {C::Static, -1, "幅射色", 246, 12, 30, 10, 0},
                {C::BlackFrame, 1030, "", 246, 22, 24, 12, 0},
                {C::CheckBox, 1032, "透明系数", 126, 38, 44, 10, 0},
                {C::Slider, 1033, "", 172, 38, 60, 12, 0},
                {C::Static, -1, "高光系数", 236, 38, 34, 10, 0},
                {C::Slider, 1031, "", 270, 38, 46, 12, 0},
                {C::Static, -1, "材质集：", 126, 54, 34, 10, 0},
                {C::ComboBox, 1034, "", 160, 52, 80, 120, 0},
                {C::PushButton, 1046, "LOAD", 244, 52, 34, 12, 0},
                {C::PushButton, 1045, "SAVE", 280, 52, 34, 12, 0},
                {C::Static, -1, "Texcoords", 126, 72, 40, 10, 0},
                {C::PushButton, 1052, "LOAD", 244, 70, 34, 12, 0},
                {C::PushButton, 1053, "SAVE", 280, 70, 34, 12, 0},

                {C::GroupBox, -1, "可视化", 324, 2, 160, 88, 0},
                {C::Static, -1, "颜色集：", 330, 12, 34, 10, 0},
                {C::ComboBox, 1035, "", 366, 10, 70, 120, 0},
                {C::BlackFrame, 1036, "", 330, 26, 148, 8, 0},
                {C::Slider, 1037, "", 330, 36, 72, 12, 0},
                {C::Slider, 1038, "", 406, 36, 72, 12, 0},
                {C::Static, -1, "Shader：", 440, 12, 30, 10, 0},
                {C::ComboBox, 1025, "", 440, 20, 40, 60, platform::kStyleHidden},
                {C::Static, 1234, "Arrow Length", 330, 52, 44, 10, 0},
                {C::Slider, 1058, "", 374, 50, 30, 12, 0},
                {C::Static, 1235, "Arrow Diameter", 406, 52, 51, 10, 0},
                {C::Slider, 1062, "", 457, 50, 24, 12, 0},
                {C::Static, 1236, "Head Length", 330, 66, 44, 10, 0},
                {C::Slider, 1059, "", 374, 64, 30, 12, 0},
                {C::Static, 1237, "Head Diameter", 406, 66, 51, 10, 0},
                {C::Slider, 1060, "", 457, 64, 24, 12, 0},
                {C::CheckBox, 1227, "Double Heads", 330, 78, 60, 10, 0},

                {C::GroupBox, -1, "pick", 488, 2, 148, 88, 0},
                {C::Static, -1, "type:", 494, 12, 20, 10, 0},
                {C::ComboBox, 1054, "", 516, 10, 116, 120, 0},
                {C::Static, -1, "info:", 494, 26, 20, 10, 0},
                {C::Static, 1012, "0", 516, 24, 116, 24, 0},
                {C::Static, -1, "by ID:", 494, 50, 24, 10, 0},
                {C::Edit, 1055, "", 520, 48, 40, 12, 0},
                {C::PushButton, 1050, "load", 564, 48, 32, 12, 0},
                {C::PushButton, 1051, "save", 600, 48, 32, 12, 0},
                {C::CheckBox, 1151, "front", 494, 62, 32, 10, 0},
                {C::CheckBox, 1154, "profile", 526, 62, 36, 10, 0},
                {C::Edit, 1152, "", 562, 60, 34, 12, 0},
                {C::Edit, 1153, "", 598, 60, 34, 12, 0},
                {C::Static, -1, "rad:", 494, 76, 20, 10, 0},
                {C::Edit, 1250, "", 516, 74, 40, 12, 0},
            }};
}

// Dialog 172: "Parameterization" with its preview over the hidden static 1545.
DialogTemplate parametrizationDialog()
{
    using C = ControlKind;
    // The hidden static 1545 and the vertical slider 1550 cover the same band, 7 to 187, side by
    // side. The two horizontal sliders sit below them at 190 and 218, with the static labels 1548
    // and 1547 between them. The labels start as "Angle wt:0.500" and "Euler-Chi wt:0.500", and
    // that text is fixed here, so their shown weights stay at these strings until something
    // changes them. The bottom row at 234–236 holds three check boxes and two push buttons.
    return {IDD_PARAMETRIZATION,
            "Parameterization",
            0,
            0,
            260,
            250,
            "MS Shell Dlg",
            8,
            {
                {C::Static, 1545, "param  domain", 7, 7, 220, 180, platform::kStyleHidden},
                {C::Slider, 1550, "", 232, 7, 20, 180, platform::kStyleVertical},
                {C::Slider, 1549, "", 7, 190, 220, 14, 0},
                {C::Static, 1548, "Angle wt:0.500", 7, 208, 80, 8, 0},
                {C::Static, 1547, "Euler-Chi wt:0.500", 150, 208, 80, 8, 0},
                {C::Slider, 1546, "", 7, 218, 220, 14, 0},
                {C::CheckBox, 1227, "iso", 7, 236, 30, 10, 0},
                {C::CheckBox, 1480, "natural border", 40, 236, 60, 10, 0},
                {C::CheckBox, 1481, "texturing", 104, 236, 44, 10, 0},
                {C::PushButton, 1186, "do", 152, 234, 40, 14, 0},
                {C::PushButton, 1114, "min.edge.len", 196, 234, 58, 14, 0},
            }};
}

// Dialog 170: "3d curve", the space-curve dialog.
DialogTemplate curveDialog()
{
    using C = ControlKind;
    // Controls are laid out in rows at y = 7, 27, 43–45, 63, 79–81, 99, 115–117, 133–135, 151–153,
    // 169–171, 187–189, 205, 223–225, 243 and 261. The last row ends at 271, inside the height
    // 284. The only entry with kStyleGroup is the radio button 1583, so 1583 and 1584 form this
    // template's only radio run. The ids span 98 and 99, the 15xx–16xx range and 33015–33025, and
    // 1114, 1227, 1250, 1480 and 1481 are shared with the other templates.
    return {IDD_3DCURVE,
            "3d curve",
            0,
            0,
            420,
            284,
            "MS Shell Dlg",
            8,
            {
                {C::PushButton, 33024, "load", 7, 7, 40, 14, 0},
                {C::PushButton, 33022, "save", 51, 7, 40, 14, 0},
                {C::PushButton, 33017, "clear", 95, 7, 40, 14, 0},
                {C::PushButton, 1114, "open curve", 139, 7, 50, 14, 0},
                {C::PushButton, 1598, "save curve mesh", 193, 7, 70, 14, 0},
                {C::CheckBox, 33020, "control points", 7, 27, 64, 10, 0},
                {C::CheckBox, 33025, "local frame", 75, 27, 56, 10, 0},
                {C::CheckBox, 1569, "show curve", 135, 27, 56, 10, 0},
                {C::CheckBox, 1227, "c2 conitinuity", 195, 27, 64, 10, 0},
                {C::CheckBox, 1481, "normailzed", 263, 27, 56, 10, 0},
                {C::Static, -1, "#local frame to show", 7, 45, 80, 10, 0},
                {C::Slider, 1567, "", 91, 43, 150, 14, 0},
                {C::CheckBox, 33015, "set points", 7, 63, 56, 10, 0},
                {C::CheckBox, 1508, "set dragging", 67, 63, 60, 10, 0},
                {C::CheckBox, 1582, "move CtrPt", 131, 63, 56, 10, 0},
                {C::RadioButton, 1583, "3d bezier", 191, 63, 54, 10, platform::kStyleGroup},
                {C::RadioButton, 1584, "param curve", 249, 63, 60, 10, 0},
                {C::PushButton, 1571, "synth", 7, 79, 40, 14, 0},
                {C::Static, -1, "thickness:", 51, 81, 40, 10, 0},
                {C::Edit, 1250, "", 95, 79, 36, 14, 0},
                {C::CheckBox, 1480, "double side", 135, 81, 56, 10, 0},
                {C::Static, -1, "winding:", 195, 81, 34, 10, 0},
                {C::Edit, 1523, "", 233, 79, 30, 14, 0},
                {C::CheckBox, 1507, "aux_data", 7, 99, 46, 10, 0},
                {C::CheckBox, 1573, "contour", 57, 99, 42, 10, 0},
                {C::CheckBox, 1574, "region", 103, 99, 40, 10, 0},
                {C::CheckBox, 1575, "synthing", 147, 99, 46, 10, 0},
                {C::CheckBox, 1612, "overlapping avoidance", 197, 99, 90, 10, 0},
                {C::Static, -1, "frameAlign", 7, 117, 40, 10, 0},
                {C::Edit, 1613, "", 51, 115, 36, 14, 0},
                {C::Static, -1, "polygnOffset", 91, 117, 48, 10, 0},
                {C::Edit, 1615, "", 143, 115, 36, 14, 0},
                {C::Edit, 1616, "", 183, 115, 36, 14, 0},
                {C::PushButton, 1579, "output", 7, 133, 40, 14, 0},
                {C::PushButton, 1611, "resume_output", 51, 133, 60, 14, 0},
                {C::CheckBox, 1580, "real mesh", 115, 135, 50, 10, 0},
                {C::PushButton, 1649, "ruled Surface", 169, 133, 60, 14, 0},
                {C::PushButton, 1609, "save plane curve as sply ", 233, 133, 100, 14, 0},
                {C::CheckBox, 1599, "Gaussian filter", 7, 153, 64, 10, 0},
                {C::Static, -1, "ds=", 75, 153, 14, 10, 0},
                {C::Edit, 1600, "", 93, 151, 36, 14, 0},
                {C::Static, -1, "num=", 133, 153, 20, 10, 0},
                {C::Edit, 1601, "", 157, 151, 36, 14, 0},
                {C::Static, -1, "sigma=", 197, 153, 26, 10, 0},
                {C::Edit, 1602, "", 227, 151, 50, 14, 0},
                {C::PushButton, 1570, "Use G.F. Param", 7, 169, 64, 14, 0},
                {C::CheckBox, 1603, "Curve Color", 75, 171, 56, 10, 0},
                {C::PushButton, 1604, "Delete Select CtrPt", 135, 169, 80, 14, 0},
                {C::PushButton, 1606, "param curve To bezier", 219, 169, 90, 14, 0},
                {C::PushButton, 1607, "short tangent", 7, 187, 60, 14, 0},
                {C::Static, -1, "rate=", 71, 189, 20, 10, 0},
                {C::Edit, 1608, "", 95, 187, 36, 14, 0},
                {C::PushButton, 1632, "close/open", 135, 187, 50, 14, 0},
                {C::PushButton, 1646, "reverse", 189, 187, 40, 14, 0},
                {C::PushButton, 1633, "Add After Select Ctr Pt", 7, 205, 96, 14, 0},
                {C::PushButton, 1634, "Alt Smooth Mesh Normal", 107, 205, 96, 14, 0},
                {C::PushButton, 1635, "Show Mesh Norm Ball", 207, 205, 90, 14, 0},
                {C::Static, -1, "Norm. Tan. scale", 7, 225, 64, 10, 0},
                {C::Slider, 1637, "", 75, 223, 150, 14, 0},
                {C::CheckBox, 1638, "Show Mesh Normal", 7, 243, 76, 10, 0},
                {C::CheckBox, 1639, "Color Smooth Normal", 87, 243, 84, 10, 0},
                {C::CheckBox, 1640, "Show Normal Curve", 175, 243, 80, 10, 0},
                {C::CheckBox, 98, "get edge point", 7, 261, 64, 10, 0},
                {C::CheckBox, 99, "show edge point", 75, 261, 70, 10, 0},
            }};
}

// Builds the table of every template once, keyed by id; only dialogTemplate calls it, through its
// static initializer. Each template's own id field equals the key it is stored under, inline or
// through the builder functions, and the two must stay in step. Assigning through operator[]
// default-constructs each entry before assigning it, so a second assignment under the same key
// silently replaces the first.
std::map<int, DialogTemplate> makeTemplates()
{
    // std::map keeps the templates ordered by id, and the addresses of stored values stay stable,
    // which dialogTemplate relies on when it hands out pointers.
    std::map<int, DialogTemplate> t;
    // Unlike the other templates, which use "MS Shell Dlg" at 8, the about box uses "宋体" at 9. The
    // push button's text holds a newline, so it spans two lines inside the 203 by 57 button.
    // platform::IDOK gives the default button the platform's standard OK id, so a standard OK
    // press can be matched to it.
    t[IDD_ABOUTBOX] = {IDD_ABOUTBOX,
                       "about Falvane",
                       0,
                       0,
                       247,
                       162,
                       "宋体",
                       9,
                       {
                           {ControlKind::BlackFrame, -1, "", 15, 12, 217, 118, 0},
                           {ControlKind::PushButton, IDC_ABOUT_CONTACT,
                            "Quillmor\nshape synthesis and geometry workbench", 22, 42, 203, 57, 0},
                           {ControlKind::DefPushButton, platform::IDOK, "OK", 182, 140, 50, 14, 0},
                       }};
    // Built by a call rather than inline, like the last three entries.
    t[IDD_POLYGON_REGION] = makePolygonRegionTemplate();
    // The 2D option form is a single strip, 518 by 92, of colour and arrow controls. The paired
    // label and slider rows step by 18 (labels at 6, 24, 42, 60; sliders at 3, 21, 39, 57), and
    // the two range sliders sit below the colour bar at 32 and 48. Every control here uses a named
    // id constant, and labels use named ids too, so they can be found by id.
    t[IDD_OPTION_FORM_2D] = {IDD_OPTION_FORM_2D,
                             "",
                             0,
                             0,
                             518,
                             92,
                             "MS Shell Dlg",
                             8,
                             {
                                 {ControlKind::Static, -1, "background", 7, 5, 50, 8, 0},
                                 {ControlKind::BlackFrame, IDC_BACKGROUND_PREVIEW, "", 7, 16, 50, 30, 0},
                                 {ControlKind::Static, -1, "colorSet:", 65, 5, 50, 8, 0},
                                 {ControlKind::ComboBox, IDC_COLOR_SET, "", 65, 16, 70, 100, 0},
                                 {ControlKind::BlackFrame, IDC_COLOR_BAR, "", 145, 16, 150, 12, 0},
                                 {ControlKind::Slider, IDC_COLOR_RANGE_LOW, "", 141, 32, 158, 14, 0},
                                 {ControlKind::Slider, IDC_COLOR_RANGE_HIGH, "", 141, 48, 158, 14, 0},
                                 {ControlKind::Static, IDC_ARROW_LENGTH_LABEL, "Arrow Length", 310, 6, 52, 8, 0},
                                 {ControlKind::Slider, IDC_ARROW_LENGTH, "", 364, 3, 80, 14, 0},
                                 {ControlKind::Static, IDC_ARROW_DIAMETER_LABEL, "Arrow Diameter", 310, 24, 52, 8, 0},
                                 {ControlKind::Slider, IDC_ARROW_DIAMETER, "", 364, 21, 80, 14, 0},
                                 {ControlKind::Static, IDC_HEAD_LENGTH_LABEL, "Head Length", 310, 42, 52, 8, 0},
                                 {ControlKind::Slider, IDC_HEAD_LENGTH, "", 364, 39, 80, 14, 0},
                                 {ControlKind::Static, IDC_HEAD_DIAMETER_LABEL, "Head Diameter", 310, 60, 52, 8, 0},
                                 {ControlKind::Slider, IDC_HEAD_DIAMETER, "", 364, 57, 80, 14, 0},
                                 {ControlKind::CheckBox, IDC_DOUBLE_HEADS, "Double Heads", 452, 6, 60, 10, 0},
                                 {ControlKind::CheckBox, IDC_UI_LOCKER, "UI locker", 452, 24, 60, 10, 0},
                             }};
    // Holds only OK and Cancel, with the platform's standard ids, stacked at the right edge
    // (259+50=309 of 316).
    t[IDD_CLOSED_CONTOUR] = {IDD_CLOSED_CONTOUR,
                             "Dialog",
                             0,
                             0,
                             316,
                             183,
                             "MS Shell Dlg",
                             8,
                             {
                                 {ControlKind::DefPushButton, platform::IDOK, "OK", 259, 7, 50, 14, 0},
                                 {ControlKind::PushButton, platform::IDCANCEL, "Cancel", 259, 24, 50, 14, 0},
                             }};
    // The three large templates come from the builder functions above, so each keeps its own IDD_
    // constant inside its template.
    t[IDD_OPTION_FORM_3D] = optionForm3D();
    t[IDD_PARAMETRIZATION] = parametrizationDialog();
    t[IDD_3DCURVE] = curveDialog();
    // Returned by value; dialogTemplate stores it in its static copy.
    return t;
}

}  // namespace

// Returns the template for `id`, or nullptr when no template has that id; callers must check for
// null.
const platform::DialogTemplate* dialogTemplate(int id)
{
    // A function-local static is initialized once, on the first call, and C++11 makes that
    // initialization thread-safe. The map is const and never changes afterwards, so pointers into
    // it stay valid for the rest of the program.
    static const std::map<int, DialogTemplate> templates = makeTemplates();
    auto it = templates.find(id);
    // Points into the static map rather than copying the template, so the result must not be
    // freed.
    return it == templates.end() ? nullptr : &it->second;
}

// Looks `id` up in a fixed table and returns its text by value.
std::string loadString(int id)
{
    // Built once on the first call, like the template table. An initializer list with a repeated
    // key keeps only the first entry for that key. Ids 32983 and 32987 map to the same text, but
    // they are separate keys.
    static const std::map<int, std::string> strings = {
        {IDR_MAINFRAME, "Quillmor"},
        {IDS_APP_TITLE, "Quillmor"},
        {IDS_IDLE_MESSAGE, "就绪"},
        {32774, "初始化CG"},
        {1062, "显示图像上的方格"},
        {32780, "拾取"},
        {1067, "迭代优化一次"},
        {32833, "显示坐标轴"},
        {32836, "显示包围盒"},
        {32829, "旋转观察"},
        {32827, "惯性旋转"},
        {32814, "绕X轴旋转"},
        {32818, "绕Y轴旋转"},
        {32832, "绕Z轴旋转"},
        // Selection commands of the 2D document.
        {32974, "Set anchor to be the upper-left handle"},
        {32975, "Set anchor to be the lower-left handle"},
        {32976, "Set anchor to be the lower-right handle"},
        {32977, "Set anchor to be the upper-right handle"},
        {32978, "Set anchor to be the center"},
        {32979, "Set anchor to be the selected vertex"},
        {32980, "Set anchor to be the first vertex"},
        {32981, "Align lefts with 1st(top) object"},
        {32982, "Align rights with 1st(top) object"},
        {32983, "Align centers with 1st(top) object"},
        {32984, "Align tops with 1st(top) object"},
        {32985, "Align bottoms with 1st(top) object"},
        {32986, "Align middles with 1st(top) object"},
        {32987, "Align centers with 1st(top) object"},
        {32988, "Align on 1st(top) object"},
        {32989, "Distribute horizontally between 1st(top) and last(bottom) objects"},
        {32990, "Distribute vertically between 1st(top) and last(bottom) objects"},
        {32991, "Left turn 90"},
        {32992, "Right turn 90"},
        {32993, "Y mirror"},
        {32994, "X mirror"},
        {32995, "Move along X"},
        {32996, "Move along Y"},
        {57603, "保存活动文档\n保存"},
    };
    // The lookup is exact; ids with no entry, including nearby numbers, find nothing.
    auto it = strings.find(id);
    // An unknown id yields an empty string, and no entry in the table is empty, so an empty result
    // means the id was not found. Entries containing a newline, such as 57603, are returned whole
    // and unsplit.
    return it == strings.end() ? std::string() : it->second;
}

}  // namespace res
