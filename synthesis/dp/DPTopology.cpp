// The cage view's consistency check and the per-solve warning collector.
#include "synthesis/dp/DPTopology.h"

#include "app/support/Messages.h"

bool DPcageView::consistent(const std::vector<int>& candidates) const
{
    const size_t n = pieces.size();
    if (mergeCost.size() != n || mergeSlide.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (mergeCost[i].size() != n || mergeSlide[i].size() != n)
            return false;
    for (int c : candidates)
        if (c < 0 || static_cast<size_t>(c) >= n)
            return false;
    return true;
}

void DPmessages::warn(const std::string& text)
{
    for (size_t i = 0; i < m_texts.size(); ++i)
        if (m_texts[i] == text) {
            ++m_counts[i];
            return;
        }
    m_texts.push_back(text);
    m_counts.push_back(1);
}

void DPmessages::report()
{
    if (m_texts.empty())
        return;
    std::string all;
    for (size_t i = 0; i < m_texts.size(); ++i) {
        if (i)
            all += '\n';
        all += m_texts[i];
    }
    clear();
    showWarningMessage("%s", all.c_str());
}

void DPmessages::clear()
{
    m_texts.clear();
    m_counts.clear();
}
