// Dialog templates and the string table.
#include <map>

#include "res/Resources.h"

namespace res {
namespace {

using platform::ControlKind;
using platform::DialogTemplate;

std::map<int, DialogTemplate> makeTemplates()
{
    std::map<int, DialogTemplate> t;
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
    // Filled in by the 2D and 3D subsystems; the shell only needs the panes to exist.
    t[IDD_POLYGON_REGION] = {IDD_POLYGON_REGION,
                             "Polygon and Region",
                             0,
                             0,
                             180,
                             320,
                             "",
                             9,
                             {
                                 {ControlKind::GroupBox, -1, "Sample", 5, 5, 170, 30, 0},
                                 {ControlKind::Slider, IDC_SAMPLE_SLIDER, "", 10, 15, 160, 15, 0},
                             }};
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
    t[IDD_OPTION_FORM_3D] = {IDD_OPTION_FORM_3D, "", 0, 0, 400, 80, "", 9, {}};
    return t;
}

}  // namespace

const platform::DialogTemplate* dialogTemplate(int id)
{
    static const std::map<int, DialogTemplate> templates = makeTemplates();
    auto it = templates.find(id);
    return it == templates.end() ? nullptr : &it->second;
}

std::string loadString(int id)
{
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
    };
    auto it = strings.find(id);
    return it == strings.end() ? std::string() : it->second;
}

}  // namespace res
