#pragma once
// Resource ids and the program's resources as data: menus, accelerator tables, dialog
// templates, tool bars, status-bar indicators and the string table.
#include <string>
#include <vector>

#include "platform/qt/UiResources.h"

namespace res {

// Menus, accelerators, tool bar and icon of the main frame; the document menus.
constexpr int IDR_MAINFRAME = 128;
constexpr int IDR_Mosk_3DTYPE = 129;
constexpr int IDR_Mosk_2DTYPE = 173;

// Dialogs.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_OPTION_FORM_3D = 101;
constexpr int IDD_POLYGON_REGION = 152;
constexpr int IDD_CLOSED_CONTOUR = 169;
constexpr int IDD_3DCURVE = 170;
constexpr int IDD_PARAMETRIZATION = 172;
constexpr int IDD_OPTION_FORM_2D = 174;
constexpr int IDC_ABOUT_CONTACT = 1186;
constexpr int IDC_SAMPLE_SLIDER = 1093;       // dialog 152
constexpr int IDC_SAMPLE_BOX = 1095;          // dialog 152: the "Sample" group box
constexpr int IDC_COLOR_SET = 1552;           // dialog 174
constexpr int IDC_BACKGROUND_PREVIEW = 1561;  // dialog 174
constexpr int IDC_COLOR_BAR = 1553;           // dialog 174
constexpr int IDC_COLOR_RANGE_LOW = 1554;     // dialog 174
constexpr int IDC_COLOR_RANGE_HIGH = 1555;    // dialog 174
constexpr int IDC_ARROW_LENGTH = 1556;        // dialog 174
constexpr int IDC_ARROW_DIAMETER = 1557;      // dialog 174
constexpr int IDC_HEAD_LENGTH = 1558;         // dialog 174
constexpr int IDC_HEAD_DIAMETER = 1559;       // dialog 174
constexpr int IDC_DOUBLE_HEADS = 1560;        // dialog 174
constexpr int IDC_ARROW_LENGTH_LABEL = 1562;  // dialog 174
constexpr int IDC_HEAD_LENGTH_LABEL = 1563;   // dialog 174
constexpr int IDC_ARROW_DIAMETER_LABEL = 1564;  // dialog 174
constexpr int IDC_HEAD_DIAMETER_LABEL = 1565;   // dialog 174
constexpr int IDC_UI_LOCKER = 1227;             // dialog 174

// Framework commands.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_FILE_MRU_FIRST = 57616;
constexpr int ID_FILE_MRU_LAST = 57631;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_WINDOW_ARRANGE = 57649;
constexpr int ID_WINDOW_CASCADE = 57650;
constexpr int ID_WINDOW_TILE_HORZ = 57651;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int AFX_IDW_STATUS_BAR = 59393;

// The application's own commands.
constexpr int ID_VIEW_FULLSCREEN = 32811;
constexpr int ID_LOAD_MAT_FILE = 32813;
constexpr int ID_REMEMBER_CURRENT_DIRECTORY = 32947;

// Strings.
constexpr int IDS_APP_TITLE = 57344;     // AFX_IDS_APP_TITLE
constexpr int IDS_IDLE_MESSAGE = 57345;  // AFX_IDS_IDLEMESSAGE

const platform::MenuData& menu(int id);                  // empty data for an unknown id
const platform::AccelTable& accelerators(int id);        // empty table for an unknown id
const platform::DialogTemplate* dialogTemplate(int id);  // null for an unknown id
// Template 152, the "Polygon and Region" panel (PolygonRegionTemplate.cpp).
platform::DialogTemplate makePolygonRegionTemplate();
std::string loadString(int id);                          // "" for an unknown id

// Tool bar 128: command ids from left to right, 0 for a separator.
const std::vector<int>& toolBar(int id);
// The status bar's indicator strings of panes 1..8 (their lengths set the pane widths).
const std::vector<std::string>& statusIndicators();
// The indicator ids of panes 1..8 (103..110).
const std::vector<int>& statusIndicatorIds();

}  // namespace res
