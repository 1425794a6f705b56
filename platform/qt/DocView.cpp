/*
 * Implements the ownership links between documents, their views and frames, and the templates that
 * own the documents. A DocTemplate holds each Document in a unique_ptr, while views and frames
 * enter themselves in the document's plain-pointer lists and leave them when they go; a dying
 * document clears its views' back pointers and detaches its frames. OpenDocumentFile runs these
 * steps in order: create document, create frame, load or initialise, set title, initial update,
 * show. A failure at any step destroys the frame and deletes the document. A process-wide
 * main-frame pointer serves boxOwner and the recent-file list.
 */
#include "platform/qt/DocView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QApplication>

#include "platform/core/MessageSink.h"
#include "platform/core/Text.h"
#include "platform/qt/BusyCursor.h"

namespace platform {
namespace {
// Null until setMainFrame is called; while null, mainFrame() returns null and boxOwner falls back
// to the active window.
MainFrameServices* g_mainFrame = nullptr;

template <typename T>
void eraseValue(std::vector<T*>& v, T* x)
{
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

MainFrameServices* mainFrame()
{
    return g_mainFrame;
}

MainFrameServices* setMainFrame(MainFrameServices* frame)
{
    // The previous frame is handed back so the caller can restore it.
    MainFrameServices* old = g_mainFrame;
    g_mainFrame = frame;
    return old;
}

QWidget* boxOwner()
{
    if (g_mainFrame)
        if (QWidget* owner = g_mainFrame->boxOwner())
            return owner;
    return QApplication::activeWindow();
}

// ---- ViewBase

ViewBase::~ViewBase()
{
    // Leaving the document's list keeps it free of a pointer to this freed view.
    if (m_pDocument)
        eraseValue(m_pDocument->m_views, this);
}

void ViewBase::attachDocument(Document* doc)
{
    // A view sits in at most one document's list. Re-attaching to the same document removes it and
    // adds it again, so it never appears twice.
    if (m_pDocument)
        eraseValue(m_pDocument->m_views, this);
    m_pDocument = doc;
    if (doc)
        doc->m_views.push_back(this);
}

// ---- Document

Document::~Document()
{
    // Clearing the back pointer makes each view's destructor skip unregistering from this freed
    // document.
    for (ViewBase* v : m_views)
        v->m_pDocument = nullptr;
    // Iterates over a copy because detachFrameDocument erases from m_frames.
    for (DocFrame* f : std::vector<DocFrame*>(m_frames))
        f->detachFrameDocument();
}

bool Document::OnOpenDocument(const std::string& path)
{
    std::error_code ec;
    // The error_code overload returns false for a missing path or a directory instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

void Document::OnCloseDocument()
{
    BusyCursor busy;  // a large document takes seconds to free
    // Set before the frames are destroyed so that code run during their teardown sees isClosing()
    // as true.
    m_bClosing = true;
    for (DocFrame* f : std::vector<DocFrame*>(m_frames))
        f->destroyFrame();
    // Nothing may touch members after this call. A document whose template has already gone is not
    // deleted here.
    if (m_template)
        m_template->removeDocument(this);  // deletes this
}

bool Document::SaveModified()
{
    {
        // The check reads the whole document (seconds for a large one); the question, when it
        // comes, is shown with the usual cursor.
        BusyCursor busy;
        if (!IsModified())
            return true;
    }
    // The title is preferred; the path is used only when the title is empty.
    const std::string& name = m_title.empty() ? m_pathName : m_title;
    // Any answer other than Yes or No, Cancel included, returns false and keeps the document open.
    switch (messageSink().show(MessageKind::YesNoCancel, applicationTitle(), "Save changes to " + name + "?")) {
        case kYes:
            return DoFileSave();
        case kNo:
            return true;
        default:
            return false;
    }
}

void Document::renameTo(const std::string& path, bool addToRecentFiles)
{
    m_pathName = path;
    // Without a '/', npos + 1 wraps to 0 and the title is the whole path; "/a/b.txt" gives
    // "b.txt".
    m_title = path.substr(path.find_last_of('/') + 1);
    for (DocFrame* f : std::vector<DocFrame*>(m_frames))
        f->documentRenamed();
    if (addToRecentFiles)
        if (MainFrameServices* frame = mainFrame())
            frame->addToRecentFileList(path);
}

// ---- DocFrame

DocFrame::~DocFrame()
{
    detachFrameDocument();
}

void DocFrame::attachFrameDocument(Document* doc)
{
    // Detaching first keeps the frame in one document's list only.
    detachFrameDocument();
    m_document = doc;
    if (doc)
        doc->m_frames.push_back(this);
}

void DocFrame::detachFrameDocument()
{
    if (m_document)
        eraseValue(m_document->m_frames, this);
    m_document = nullptr;
}

// ---- DocTemplate

DocTemplate::DocTemplate(int menuResourceId, DocumentFactory makeDocument, FrameFactory makeFrame)
    : m_menuId(menuResourceId), m_makeDocument(std::move(makeDocument)), m_makeFrame(std::move(makeFrame))
{
}

// The unique_ptrs delete the documents after this body runs; a null template keeps them from
// calling removeDocument on this dying template.
DocTemplate::~DocTemplate()
{
    // Documents still open at the end are deleted without their close handling.
    for (auto& d : m_documents)
        d->m_template = nullptr;
}

std::vector<Document*> DocTemplate::documents() const
{
    std::vector<Document*> out;
    for (const auto& d : m_documents)
        out.push_back(d.get());
    return out;
}

Document* DocTemplate::OpenDocumentFile(const std::string& path, bool makeVisible)
{
    BusyCursor busy;  // a large file takes seconds to read and to lay out
    std::unique_ptr<Document> owned = m_makeDocument ? m_makeDocument() : nullptr;
    if (!owned)
        return nullptr;
    Document* doc = owned.get();
    // The template owns the document before the frame factory runs, so removeDocument can delete
    // it on any later failure.
    doc->m_template = this;
    m_documents.push_back(std::move(owned));

    DocFrame* frame = m_makeFrame ? m_makeFrame(*this, *doc, path) : nullptr;
    if (!frame) {
        removeDocument(doc);
        return nullptr;
    }
    bool ok = false;
    if (path.empty()) {
        // The counter rises even when OnNewDocument fails, so numbers may skip; the first new
        // document becomes "Untitled1".
        ++m_untitledCount;
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(path);
        if (ok) {
            // A full path: saving later must reach this file whatever the current directory is.
            std::error_code ec;
            const std::filesystem::path full = std::filesystem::absolute(path, ec);
            // If absolute() fails, the path is kept as given. With /home as the current directory,
            // "docs/../a.txt" becomes "/home/a.txt".
            doc->SetPathName(ec ? path : full.lexically_normal().string());
        }
    }
    if (!ok) {
        // The frame goes with the document.
        doc->m_bClosing = true;
        // Iterates over a copy because destroyFrame takes each frame out of the document's list.
        for (DocFrame* f : std::vector<DocFrame*>(doc->m_frames))
            f->destroyFrame();
        removeDocument(doc);
        return nullptr;
    }
    // A title set by the loader is kept.
    if (doc->GetTitle().empty()) {
        const std::string& p = doc->GetPathName();
        doc->SetTitle(p.empty() ? formatString("Untitled%d", m_untitledCount) : p.substr(p.find_last_of('/') + 1));
    }
    for (ViewBase* v : std::vector<ViewBase*>(doc->views()))
        v->OnInitialUpdate();
    if (makeVisible)
        frame->activateFrame(-1);
    return doc;
}

void DocTemplate::removeDocument(Document* doc)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(), [doc](const auto& p) { return p.get() == doc; });
    if (it == m_documents.end())
        return;
    // The document leaves the vector before it is deleted, so its destructor runs while
    // documents() no longer lists it.
    std::unique_ptr<Document> dying = std::move(*it);
    m_documents.erase(it);
    dying.reset();
}

bool DocTemplate::saveAllModified()
{
    // Works on a snapshot and stops at the first false; documents before it may already have been
    // saved.
    for (Document* d : documents())
        if (!d->SaveModified())
            return false;
    return true;
}

void DocTemplate::closeAllDocuments()
{
    BusyCursor busy;
    while (!m_documents.empty()) {
        Document* last = m_documents.back().get();
        const size_t before = m_documents.size();
        last->OnCloseDocument();
        // If the size did not change, the document was not removed; removing it by force
        // guarantees the loop ends.
        if (m_documents.size() == before)
            removeDocument(last);  // an override that did not close
    }
}

}  // namespace platform
