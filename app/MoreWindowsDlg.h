#pragma once
// The dialog of the Window menu's "More windows…" entry: every open window by title, the active
// one selected; OK, Enter or a double click activates the chosen one.
#include <string>
#include <vector>

#include <QDialog>

class QListWidget;

class CMoreWindowsDlg : public QDialog {
public:
    CMoreWindowsDlg(const std::vector<std::string>& titles, int current, QWidget* parent = nullptr);
    // The row chosen, -1 for none.
    int selected() const;
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list = nullptr;
};
