// Menus 128 (no document open), 173 (2D document) and 129 (3D document) and accelerator table 128.
#include "res/Resources.h"

namespace res {
namespace {

using platform::MenuData;
using platform::MenuItemData;
using Item = MenuItemData;

// `print`: the 3D document's print commands, which its view serves.
std::vector<Item> fileMenuItems(bool document, bool print = false)
{
    // The list is seeded with New and Open, so every variant starts with them. With document false
    // and print false (the main menu) it ends up with ten entries: New, Open, separator, Print
    // Setup, separator, the remember-directory item, separator, the recent-file item, separator
    // and Exit. The 2D document menu adds three more (13) and the 3D one five more (15).
    std::vector<Item> items = {
        Item::command(ID_FILE_NEW, "新建(&N)\tCtrl+N"),
        Item::command(ID_FILE_OPEN, "打开(&O)...\tCtrl+O"),
    };
    // Close, Save and Save As follow Open only in the two document menus; makeMainMenu passes
    // false here.
    if (document) {
        items.push_back(Item::command(ID_FILE_CLOSE, "关闭(&C)"));
        items.push_back(Item::command(ID_FILE_SAVE, "保存(&S)\tCtrl+S"));
        items.push_back(Item::command(ID_FILE_SAVE_AS, "另存为(&A)..."));
    }
    // This separator is pushed whatever the flags are. When print is false, the group after it
    // holds only Print Setup.
    items.push_back(Item::separator());
    // makeDocumentMenu passes is3D here, so only the 3D document menu gets Print and Print
    // Preview; Print Setup follows them in every variant.
    if (print) {
        items.push_back(Item::command(ID_FILE_PRINT, "打印(&P)...\tCtrl+P"));
        items.push_back(Item::command(ID_FILE_PRINT_PREVIEW, "打印预览(&V)"));
    }
    // The Ctrl+P shown on Print above is also bound to ID_FILE_PRINT in the main accelerator
    // table. Print Setup carries no shortcut text.
    items.push_back(Item::command(ID_FILE_PRINT_SETUP, "打印设置(&R)..."));
    items.push_back(Item::separator());
    items.push_back(Item::command(ID_REMEMBER_CURRENT_DIRECTORY, "是否记忆当前目录"));
    items.push_back(Item::separator());
    // Only the first id of the recent-file range (ID_FILE_MRU_FIRST..ID_FILE_MRU_LAST,
    // 57616..57631) gets an item here.
    items.push_back(Item::command(ID_FILE_MRU_FIRST, "最近文件"));
    items.push_back(Item::separator());
    items.push_back(Item::command(ID_APP_EXIT, "退出(&X)"));
    return items;
}

// The three base items are shared by every View menu. fullScreenItem is false for the main menu
// and is3D for the document menus, so only the 3D view menu has Full Screen; makeDocumentMenu
// later appends a separator and two camera-view commands to it, for seven entries.
std::vector<Item> viewMenuItems(bool fullScreenItem)
{
    std::vector<Item> items = {
        Item::command(ID_VIEW_TOOLBAR, "工具栏(&T)"),
        Item::command(ID_VIEW_STATUS_BAR, "状态栏(&S)"),
        Item::command(ID_LOAD_MAT_FILE, "Load Mat File"),
    };
    if (fullScreenItem)
        items.push_back(Item::command(ID_VIEW_FULLSCREEN, "全屏"));
    return items;
}

// Used only by the two document menus; the main menu has no Edit popup. Each shortcut shown after
// the tab also has an entry in the main accelerator table for the same command (Ctrl+Z for
// ID_EDIT_UNDO, Ctrl+X for ID_EDIT_CUT and so on).
Item editMenu()
{
    return Item::popup("编辑(&E)", {
                                       Item::command(ID_EDIT_UNDO, "撤消(&U)\tCtrl+Z"),
                                       Item::separator(),
                                       Item::command(ID_EDIT_CUT, "剪切(&T)\tCtrl+X"),
                                       Item::command(ID_EDIT_COPY, "复制(&C)\tCtrl+C"),
                                       Item::command(ID_EDIT_PASTE, "粘贴(&P)\tCtrl+V"),
                                   });
}

// The Window popup appears only in the document menus, just before Help.
Item windowMenu()
{
    return Item::popup("窗口(&W)", {
                                       Item::command(ID_WINDOW_CASCADE, "层叠(&C)"),
                                       Item::command(ID_WINDOW_TILE_HORZ, "平铺(&T)"),
                                       Item::command(ID_WINDOW_ARRANGE, "排列图标(&A)"),
                                   });
}

// Shared by all three menus. In each one it is the last popup, because the document menus insert
// their extra popups before it.
Item helpMenu()
{
    return Item::popup("帮助(&H)", {Item::command(ID_APP_ABOUT, "关于 Quillmor(&A)...")});
}

// The menu shown with no document open: File, View and Help only. Its File menu has no Close, Save
// or print commands, and its View menu has no Full Screen.
MenuData makeMainMenu()
{
    return {IDR_MAINFRAME,
            {Item::popup("文件(&F)", fileMenuItems(false)), Item::popup("查看(&V)", viewMenuItems(false)), helpMenu()}};
}

// The selection commands of the 2D document: anchors, alignment, distribution and turns.
Item selectionMenu()
{
    // Captions come from the string table under the command's own id; loadString returns an empty
    // string for an unknown id, so a missing string gives a blank item. The menu has 21 entries: 6
    // commands (32979 is skipped), a separator, 10 commands with a separator inside, a separator,
    // and 2 commands.
    std::vector<Item> items;
    for (int id : {32974, 32975, 32976, 32977, 32978, 32980})
        items.push_back(Item::command(id, loadString(id)));
    items.push_back(Item::separator());
    // The range is inclusive, giving ten commands. The separator pushed before 32989 splits off
    // 32989 and 32990 as a group of their own.
    for (int id = 32981; id <= 32990; ++id) {
        if (id == 32989)
            items.push_back(Item::separator());
        // Two commands share the text "Align centers ..."; the menu tells them apart.
        if (id == 32983)
            items.push_back(Item::command(id, "Align horizontal centers with 1st(top) object"));
        else if (id == 32987)
            items.push_back(Item::command(id, "Align centers (x and y) with 1st(top) object"));
        else
            items.push_back(Item::command(id, loadString(id)));
    }
    // 32991 and 32992 form the last group, also with captions from the string table.
    items.push_back(Item::separator());
    items.push_back(Item::command(32991, loadString(32991)));
    items.push_back(Item::command(32992, loadString(32992)));
    return Item::popup("Selection", items);
}

// The image tools of a 2D window; the resizing and warping items have no handler (shown disabled).
Item imageToolsMenu()
{
    // Captions are fixed strings here rather than string-table lookups. Ids 1062, 32780 and 1067
    // are also buttons on tool bar 128, and 1063 and 32780 have plain-key accelerators ('I' and
    // VK_OEM_3).
    return Item::popup("图像工具", {
                                       Item::command(33028, "load image"),
                                       Item::command(32973, "显示图片"),
                                       Item::command(1062, "显示方格"),
                                       Item::command(1064, "载入特征图"),
                                       Item::separator(),
                                       Item::command(32908, "保存图像点"),
                                       Item::command(32907, "载入图像点"),
                                       Item::command(32952, "保存变形控制点对"),
                                       Item::command(32951, "载入变形控制点对"),
                                       Item::separator(),
                                       Item::command(1063, "测试优化缩放"),
                                       Item::command(1065, "指定缩放到尺寸"),
                                       Item::command(1066, "最优化变形"),
                                       Item::command(1067, "优化变形迭代一次"),
                                       Item::command(32968, "拉成扇形"),
                                       Item::command(32780, "交互控制点"),
                                   });
}

// The mesh tools of the 3D document (the commands of the geodesic, skeleton and convex-hull
// popups have no handler and show disabled).
Item meshToolsMenu()
{
    // The popups nest up to three levels (mesh tools, Skeleton, "Show "). The shortcuts shown on
    // Load (Ctrl+L, 32875), Save (Ctrl+Alt+S, 32924) and Skeleton (Alt+S, 32876) each match an
    // entry in the main accelerator table.
    return Item::popup(
        "网格工具",
        {
            Item::command(32939, "Load Another Mesh"),
            Item::command(32914, "Batch Load Mesh"),
            Item::command(32929, "Save 2D Projection"),
            Item::command(33002, "load texture image"),
            Item::separator(),
            Item::command(33000, "parametrization"),
            Item::command(33026, "space curve"),
            Item::popup("harmonic filed", {Item::command(33035, "build")}),
            Item::separator(),
            Item::popup("GeoDesic", {Item::command(32855, "Compute GeoMatrix"), Item::command(32856, "Save Geomatrix"),
                                     Item::command(32857, "Load Geomatrix"), Item::command(32859, "Pick GeoPath"),
                                     Item::command(32860, "Batch Produce GDM")}),
            Item::popup("Skeleton", {Item::command(32875, "Load\tCtrl+L"), Item::command(32924, "Save\tCtrl+Alt+S"),
                                     Item::command(32917, "Batch Load "), Item::command(32926, "Batch Save"),
                                     Item::command(32941, "Load Bone Weights"), Item::command(32960, "Load Seg Info"),
                                     Item::command(32911, "Seg Body Part"), Item::command(32962, "Joint Ring"),
                                     Item::popup("Show ", {Item::command(32876, "Skeleton\tAlt+S"),
                                                           Item::command(32903, "JointsName"),
                                                           Item::command(32904, "BonesName")})}),
            Item::command(32936, "Model&Skeleton List"),
            Item::popup("ConvexHull", {Item::command(32971, "ComputeConvexHull")}),
        });
}

// The document menus start from the same commands; the 2D and 3D subsystems add their own.
MenuData makeDocumentMenu(int id, bool is3D)
{
    // Both documents start from File, Edit, View, Window, Help at indices 0 to 4. is3D also turns
    // on the print commands and the Full Screen item.
    MenuData menu{id,
                  {Item::popup("文件(&F)", fileMenuItems(true, is3D)), editMenu(),
                   Item::popup("查看(&V)", viewMenuItems(is3D)), windowMenu(), helpMenu()}};
    // Each insert index assumes the previous insert has already happened. Inserting at 2, 3, 4 and
    // 5 in turn yields File, Edit, Selection, image tools, Line, x, View, Window, Help, which is
    // nine popups. Reordering these calls would shuffle that order.
    if (!is3D) {
        menu.popups.insert(menu.popups.begin() + 2, selectionMenu());
        menu.popups.insert(menu.popups.begin() + 3, imageToolsMenu());
        menu.popups.insert(menu.popups.begin() + 4,
                           Item::popup("Line", {Item::command(32998, "Closed Contour Detection")}));
        menu.popups.insert(menu.popups.begin() + 5, Item::popup("x", {Item::command(33029, "screen shot"),
                                                                      Item::command(33030, "Record Results")}));
        return menu;
    }
    // The 3D view menu carries the two camera-view commands; the mesh tools follow it.
    auto& viewItems = menu.popups[2].children;
    viewItems.push_back(Item::separator());
    viewItems.push_back(Item::command(32897, "载入视角\tAlt+V"));
    viewItems.push_back(Item::command(32898, "保存视角"));
    // Mesh tools land between View and Window, giving File, Edit, View, mesh tools, Window, Help.
    menu.popups.insert(menu.popups.begin() + 3, meshToolsMenu());
    return menu;
}

}  // namespace

// The four statics are initialised in order the first time control passes them, so the first call
// builds all three menus whatever id it asks for. Later calls only switch. The returned references
// stay valid for the life of the program, and an unknown id gets the default-constructed empty
// MenuData.
const MenuData& menu(int id)
{
    static const MenuData main = makeMainMenu();
    static const MenuData doc2D = makeDocumentMenu(IDR_Mosk_2DTYPE, false);
    static const MenuData doc3D = makeDocumentMenu(IDR_Mosk_3DTYPE, true);
    static const MenuData none;
    switch (id) {
        case IDR_MAINFRAME:
            return main;
        case IDR_Mosk_2DTYPE:
            return doc2D;
        case IDR_Mosk_3DTYPE:
            return doc3D;
        default:
            return none;
    }
}

// Only IDR_MAINFRAME has a table; the document ids get the empty one. Each entry is a key, a
// modifier mask (0 for a plain key, as with 'F', 'I', 'C' or space) and a command id. Copy, cut,
// paste and undo each have two keys: Ctrl+C or Ctrl+Insert, Shift+Delete or Ctrl+X, Ctrl+V or
// Shift+Insert, and Alt+Backspace or Ctrl+Z.
const platform::AccelTable& accelerators(int id)
{
    using namespace platform;
    static const AccelTable main = {IDR_MAINFRAME,
                                    {
                                        {'F', 0, 32773},
                                        {'X', kAccelControl | kAccelShift, 32818},
                                        {'B', kAccelControl, 32829},
                                        {'Z', kAccelAlt, 32833},
                                        {'C', kAccelControl, ID_EDIT_COPY},
                                        {VK_INSERT, kAccelControl, ID_EDIT_COPY},
                                        {VK_DELETE, kAccelShift, ID_EDIT_CUT},
                                        {'X', kAccelControl, ID_EDIT_CUT},
                                        {'V', kAccelControl, ID_EDIT_PASTE},
                                        {VK_INSERT, kAccelShift, ID_EDIT_PASTE},
                                        {VK_BACK, kAccelAlt, ID_EDIT_UNDO},
                                        {'Z', kAccelControl, ID_EDIT_UNDO},
                                        {'N', kAccelControl, ID_FILE_NEW},
                                        {'O', kAccelControl, ID_FILE_OPEN},
                                        {'P', kAccelControl, ID_FILE_PRINT},
                                        {'S', kAccelControl, ID_FILE_SAVE},
                                        {'I', 0, 1063},
                                        {VK_F6, kAccelControl, ID_NEXT_PANE},
                                        {VK_OEM_3, 0, 32780},
                                        {'2', kAccelShift, ID_PREV_PANE},
                                        {'S', kAccelControl | kAccelAlt, 32924},
                                        {'L', kAccelControl, 32875},
                                        {'S', kAccelAlt, 32876},
                                        {'C', 0, 32774},
                                        {'V', kAccelAlt, 32897},
                                        {VK_SPACE, 0, 32775},
                                        {'Q', kAccelControl, ID_REMEMBER_CURRENT_DIRECTORY},
                                    }};
    static const AccelTable none;
    return id == IDR_MAINFRAME ? main : none;
}

// The 15 entries hold two separators (0), which leaves 13 buttons in groups of 4, 2 and 7. Any id
// other than IDR_MAINFRAME gets an empty bar.
const std::vector<int>& toolBar(int id)
{
    static const std::vector<int> main = {32774, 1062,  32780, 1067,  0,     32833, 32836, 0,
                                          32883, 32948, 32829, 32827, 32814, 32818, 32832};
    static const std::vector<int> none;
    return id == IDR_MAINFRAME ? main : none;
}

const std::vector<std::string>& statusIndicators()
{
    // The dash counts (39, 29, 29, 39, 32, 20, 35, 30) only give each pane its width. Entry i here
    // and entry i of statusIndicatorIds describe the same pane, and both hold eight entries.
    static const std::vector<std::string> ind = {
        std::string(39, '-'), std::string(29, '-'), std::string(29, '-'), std::string(39, '-'),
        std::string(32, '-'), std::string(20, '-'), std::string(35, '-'), std::string(30, '-'),
    };
    return ind;
}

const std::vector<int>& statusIndicatorIds()
{
    // Ids 103 to 110, in pane order, matching the eight strings of statusIndicators.
    static const std::vector<int> ids = {103, 104, 105, 106, 107, 108, 109, 110};
    return ids;
}

}  // namespace res
