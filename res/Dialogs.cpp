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
                           {ControlKind::BlackFrame, -1, "", 15, 22, 213, 118, 0},
                           {ControlKind::PushButton, IDC_ABOUT_CONTACT,
                            "Quillmor\nshape synthesis and geometry workbench", 56, 51, 122, 57, 0},
                       }};
    // Filled in by the 2D and 3D subsystems; the shell only needs the panes to exist.
    t[IDD_POLYGON_REGION] = {IDD_POLYGON_REGION, "Polygon and Region", 0, 0, 180, 320, "", 9, {}};
    t[IDD_OPTION_FORM_2D] = {IDD_OPTION_FORM_2D, "", 0, 0, 400, 80, "", 9, {}};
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
        {IDR_MAINFRAME, "Quillmor"}, {IDS_APP_TITLE, "Quillmor"}, {IDS_IDLE_MESSAGE, "就绪"},
        {32774, "初始化CG"},         {1062, "显示图像上的方格"},  {32780, "拾取"},
        {1067, "迭代优化一次"},      {32833, "显示坐标轴"},       {32836, "显示包围盒"},
        {32829, "旋转观察"},         {32827, "惯性旋转"},         {32814, "绕X轴旋转"},
        {32818, "绕Y轴旋转"},        {32832, "绕Z轴旋转"},
    };
    auto it = strings.find(id);
    return it == strings.end() ? std::string() : it->second;
}

}  // namespace res
