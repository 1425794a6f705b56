#pragma once
// A status bar of fixed panes: pane 0 stretches (the message pane), the others are as wide as
// their indicator strings. A new text is repainted at once, so that it shows during long synchronous
// work; the same text again paints nothing.
#include <string>
#include <vector>

#include <QStatusBar>

#include "platform/core/StatusPanes.h"

class QLabel;

namespace platform {

class PaneStatusBar : public QStatusBar, public StatusPanes {
public:
    // `indicators[i]` sizes pane i + 1; pane 0 is the stretching message pane.
    PaneStatusBar(const std::vector<std::string>& indicators, QWidget* parent = nullptr);

    int paneCount() const override { return static_cast<int>(m_panes.size()); }
    bool setPaneText(int index, const std::string& text) override;
    std::string paneText(int index) const override;
    // The pane under a point of the bar (its own coordinates), -1 between panes.
    int paneAt(const QPoint& pos) const;
    QLabel* pane(int index) const;

private:
    std::vector<QLabel*> m_panes;
};

}  // namespace platform
