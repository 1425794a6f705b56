#pragma once
// The 3D option form (form 101, the command pane of a 3D window): render modes, antialiasing,
// culling, shading, texture, normals, borders and projection; the colour swatches, shininess,
// transparency and the 20 predefined materials; the colour map and its range; the arrow sizes;
// the pick type with its front and profile tests, picks by id and the marker radius; and the
// material, texture-coordinate and picked-element files. Every change goes straight into the
// linked 3D view and the application's settings.
#include <string>
#include <vector>

#include <QPointer>

#include "platform/qt/DialogTemplate.h"
#include "platform/qt/DocView.h"

#include "mesh3d/Mosk3DView.h"

// One entry of the material list.
struct PredefinedMaterial {
    const char* name;
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float shininess;
};
// The 20 materials in the order the list shows them (sorted by name).
const std::vector<PredefinedMaterial>& predefinedMaterials();

namespace form3d {
constexpr int IDC_POINTS = 1043, IDC_LINES = 1044, IDC_FACES = 1004, IDC_FACES_LINES = 1005;
constexpr int IDC_POINT_AA = 1042, IDC_LINE_AA = 1039, IDC_SMOOTH = 1040, IDC_CULL = 1041;
constexpr int IDC_ORTHO = 1047, IDC_PERSPECTIVE = 1048, IDC_TEXTURE = 1049, IDC_BORDER = 1480, IDC_NORMALS = 1481;
constexpr int IDC_BACK_COLOR = 1026, IDC_AMBIENT = 1027, IDC_DIFFUSE = 1028, IDC_SPECULAR = 1029, IDC_EMISSION = 1030;
constexpr int IDC_TRANSPARENCY = 1032, IDC_ALPHA = 1033, IDC_SHININESS = 1031, IDC_MATERIAL = 1034;
constexpr int IDC_MATERIAL_LOAD = 1046, IDC_MATERIAL_SAVE = 1045;
constexpr int IDC_COLOR_MAP = 1035, IDC_COLOR_BAR = 1036, IDC_RANGE_LOW = 1037, IDC_RANGE_HIGH = 1038;
constexpr int IDC_ARROW_LENGTH = 1058, IDC_ARROW_DIAMETER = 1062, IDC_HEAD_LENGTH = 1059, IDC_HEAD_DIAMETER = 1060;
constexpr int IDC_DOUBLE_HEADS = 1227;
constexpr int IDC_PICK_TYPE = 1054, IDC_PICK_INFO = 1012, IDC_BY_ID = 1055, IDC_PICKED_LOAD = 1050,
              IDC_PICKED_SAVE = 1051;
constexpr int IDC_FRONT = 1151, IDC_PROFILE = 1154, IDC_LOW = 1152, IDC_HIGH = 1153, IDC_RADIUS = 1250;
constexpr int IDC_TEXCOORD_LOAD = 1052, IDC_TEXCOORD_SAVE = 1053;
}  // namespace form3d

class COptionFormView : public platform::TemplateForm, public platform::ViewBase {
public:
    explicit COptionFormView(QWidget* parent = nullptr);
    QWidget* viewWidget() override { return this; }
    void OnInitialUpdate() override;

    // The picking text of the view, shown in the info field.
    void showPickInfo(const std::string& text);
    const std::string& pickInfo() const { return m_pickInfo; }
    // The view's pick type of the entry the pick-type list shows (0 for "0.No Picking" or none).
    int shownPickType() const;

    // Handlers (public so that the view's keys and tests reach them).
    void onTransparency();
    void onRenderMode(int id);
    void onSelchangeMaterial();
    void onSelchangeColorMap();
    void onSelchangePickType();
    void onSwatch(int id);
    void onSlider(int id);
    void onFront();
    void onProfile();
    void pickById();
    void onSaveMaterial();
    void onLoadMaterial();
    void onSaveTexcoords();
    void onLoadTexcoords();
    void onSavePickedObjects();
    void onLoadPickedObjects();

    void applyShininess();
    void applyTransparency();
    void applyColorRange();
    void applyArrowSizes();

    QPointer<CMosk_3Dview> m_pView;
    bool m_pointAntialiasing = false;
    bool m_lineAntialiasing = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void setMaterialNotUsed();
    void checkRenderMode(int id);
    // A list without a selection, showing `text`.
    void showListText(int id, const char* text);
    void enableTransparency();
    void disableTransparency();
    void repaintView();
    Enriched_polyhedron* mesh() const;

    std::string m_pickInfo;
    bool m_initialised = false;
};
