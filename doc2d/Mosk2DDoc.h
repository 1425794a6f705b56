#pragma once
// The 2D document: the line/polygon set of one 2D window, its selection and control dialog.
#include <memory>
#include <string>

#include "platform/qt/DocView.h"

class CMosk_2Dview;
class CMultiPolygon;
class CSelectionBox;

// Selection commands of the 2D document (string-table texts in res/).
namespace doc2d_cmd {
constexpr int ID_ANCHOR_UPPER_LEFT = 32974;
constexpr int ID_ANCHOR_LOWER_LEFT = 32975;
constexpr int ID_ANCHOR_LOWER_RIGHT = 32976;
constexpr int ID_ANCHOR_UPPER_RIGHT = 32977;
constexpr int ID_ANCHOR_CENTER = 32978;
constexpr int ID_ANCHOR_FIRST_VERTEX = 32980;
constexpr int ID_ALIGN_LEFTS = 32981;
constexpr int ID_ALIGN_RIGHTS = 32982;
constexpr int ID_ALIGN_CENTERS = 32983;
constexpr int ID_ALIGN_TOPS = 32984;
constexpr int ID_ALIGN_BOTTOMS = 32985;
constexpr int ID_ALIGN_MIDDLES = 32986;
constexpr int ID_ALIGN_CENTERS_XY = 32987;
constexpr int ID_ALIGN_ON_FIRST = 32988;
constexpr int ID_DISTRIBUTE_HORZ = 32989;
constexpr int ID_DISTRIBUTE_VERT = 32990;
constexpr int ID_LEFT_TURN_90 = 32991;
constexpr int ID_RIGHT_TURN_90 = 32992;
}  // namespace doc2d_cmd

class CMosk_2Ddoc : public platform::Document {
public:
    CMosk_2Ddoc();
    ~CMosk_2Ddoc() override;

    bool OnNewDocument() override;
    // ".sply" and ".arc" files are read into the line set; a file the reader refuses leaves the
    // document empty (the reader has said why). Other files only have to be readable.
    bool OnOpenDocument(const std::string& path) override;
    // Leaves full screen first when the main frame is in it, then closes.
    void OnCloseDocument() override;

    // Shows the view's "Polygon and Region" dialog, creating it (and switching the view to
    // edit mode 3) when it does not exist yet, then repaints the view.
    void onShowSplineSetting();

    CMosk_2Dview* renderView() const;
    CMultiPolygon* lines() const { return m_pLines.get(); }
    CSelectionBox* selection() const { return m_pSelection.get(); }

    // Empties the selection and forgets the picked line and vertex.
    void clearPick();

    std::string m_path;
    std::string m_ext;  // lower-case extension of the opened file
    int m_pickedLine = -1;
    int m_pickedVertex = -1;
    int m_hitHandle = 11;

private:
    void registerSelectionCommands();
    void repaintView();

    std::unique_ptr<CMultiPolygon> m_pLines;
    std::unique_ptr<CSelectionBox> m_pSelection;
};
