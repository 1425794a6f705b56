/*
 * Merges repeated boxes of the same kind and text into one counted entry, and shows each entry
 * once on flush.
 */
#include "synthesis/SynthesisMessages.h"

#include "app/support/Messages.h"

void MessageBatch::add(platform::MessageKind kind, const std::string& text)
{
    for (Entry& e : m_entries)
        if (e.kind == kind && e.text == text) {
            ++e.count;
            return;
        }
    m_entries.push_back(Entry{kind, text, 1});
}

int MessageBatch::count(const std::string& text) const
{
    int n = 0;
    // Sums both kinds, so one text raised as warning and error counts together.
    for (const Entry& e : m_entries)
        if (e.text == text)
            n += e.count;
    return n;
}

void MessageBatch::flush()
{
    std::vector<Entry> entries;
    // Swapping empties the batch before any box shows.
    entries.swap(m_entries);
    for (const Entry& e : entries) {
        // Passing text through "%s" keeps percent signs in it from being read as format codes.
        if (e.kind == platform::MessageKind::Error)
            showErrorMessage("%s", e.text.c_str());
        else
            showWarningMessage("%s", e.text.c_str());
    }
}
