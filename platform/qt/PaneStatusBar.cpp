#include "platform/qt/PaneStatusBar.h"

#include <QFontMetrics>
#include <QLabel>

namespace platform {

PaneStatusBar::PaneStatusBar(const std::vector<std::string>& indicators, QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    auto* message = new QLabel(this);
    message->setMinimumWidth(1);
    addWidget(message, 1);
    m_panes.push_back(message);
    const QFontMetrics fm(font());
    for (const std::string& ind : indicators) {
        auto* l = new QLabel(this);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setFixedWidth(fm.horizontalAdvance(QString::fromStdString(ind)) + 6);
        addPermanentWidget(l);
        m_panes.push_back(l);
    }
}

QLabel* PaneStatusBar::pane(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_panes.size()))
        return nullptr;
    return m_panes[static_cast<size_t>(index)];
}

bool PaneStatusBar::setPaneText(int index, const std::string& text)
{
    QLabel* l = pane(index);
    if (!l)
        return false;
    // A text the pane shows already is not painted again: a repaint at once paints every widget
    // of the window waiting for its paint with it (a large drawing takes seconds), and the views
    // set their texts again at each activation.
    const QString shown = QString::fromStdString(text);
    if (shown == l->text())
        return true;
    l->setText(shown);
    // A pane that is narrower than its text widens to show all of it (it never narrows, so that
    // the panes do not jump about as the texts change).
    if (index > 0 && l->sizeHint().width() > l->width())
        l->setFixedWidth(l->sizeHint().width());
    if (l->isVisible())
        l->repaint();
    return true;
}

std::string PaneStatusBar::paneText(int index) const
{
    QLabel* l = pane(index);
    return l ? l->text().toStdString() : std::string();
}

int PaneStatusBar::paneAt(const QPoint& pos) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i]->isVisible() && m_panes[i]->geometry().contains(pos))
            return static_cast<int>(i);
    return -1;
}

}  // namespace platform
