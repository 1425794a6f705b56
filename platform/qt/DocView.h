#pragma once
// Documents, views, frames and document templates: the multiple-document structure the
// application is built on. A template creates a document and a frame (which creates the views),
// loads or initialises the document, and shows the frame. Closing the last frame of a document
// closes the document; closing a document destroys its frames and deletes it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/CommandTarget.h"

class QKeyEvent;
class QWidget;

namespace platform {

class DocTemplate;
class Document;
class DocFrame;

class ViewBase : public CommandTarget {
public:
    ~ViewBase() override;
    Document* GetDocument() const { return m_pDocument; }
    // Attaches the view to a document (registers it with the document).
    void attachDocument(Document* doc);
    virtual QWidget* viewWidget() = 0;
    // Called once the frame and the document are ready, before the frame is shown.
    virtual void OnInitialUpdate() {}
    // Sees every key meant for the main window before its accelerator table. True when the view
    // acted on the key in a way no accelerator may repeat (the key then goes no further).
    virtual bool preTranslateKey(const QKeyEvent&) { return false; }

private:
    friend class Document;
    Document* m_pDocument = nullptr;
};

class Document : public CommandTarget {
public:
    Document() = default;
    ~Document() override;

    virtual bool OnNewDocument() { return true; }
    virtual bool OnOpenDocument(const std::string& path);  // base: the file must be readable
    // Destroys every frame of the document and deletes it; overrides call this last.
    virtual void OnCloseDocument();

    // True while the document holds changes that its file does not.
    virtual bool IsModified() const { return false; }
    // Saves under the current name, asking for one when there is none; true once written.
    virtual bool DoFileSave() { return false; }
    // Before the document closes: a modified document asks "Save changes to <title>?" with Yes
    // (save; a failed or cancelled save keeps it open), No (discard) and Cancel. True when the
    // document may close.
    virtual bool SaveModified();
    // The document now stands for `path` (after a save under a new name): path, title (its file
    // name) and the titles of its frames follow. With `addToRecentFiles` the path heads the
    // recent-file list too, as after File Save As.
    void renameTo(const std::string& path, bool addToRecentFiles = false);

    const std::string& GetPathName() const { return m_pathName; }
    void SetPathName(const std::string& path) { m_pathName = path; }
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    DocTemplate* GetDocTemplate() const { return m_template; }
    const std::vector<ViewBase*>& views() const { return m_views; }
    const std::vector<DocFrame*>& frames() const { return m_frames; }
    bool isClosing() const { return m_bClosing; }

protected:
    bool m_bClosing = false;

private:
    friend class DocTemplate;
    friend class DocFrame;
    friend class ViewBase;
    DocTemplate* m_template = nullptr;
    std::string m_pathName;
    std::string m_title;
    std::vector<ViewBase*> m_views;
    std::vector<DocFrame*> m_frames;
};

// The frame (window) that shows one document's views.
class DocFrame : public CommandTarget {
public:
    ~DocFrame() override;
    Document* frameDocument() const { return m_document; }
    void attachFrameDocument(Document* doc);
    void detachFrameDocument();
    virtual ViewBase* activeView() const = 0;
    // Shows the frame (showCommand -1: the frame's default).
    virtual void activateFrame(int showCommand = -1) = 0;
    // Removes the frame at once and deletes it later; it no longer belongs to its document.
    virtual void destroyFrame() = 0;
    // The document was renamed (Document::renameTo).
    virtual void documentRenamed() {}

private:
    Document* m_document = nullptr;
};

class DocTemplate : public CommandTarget {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    // Creates the frame (and its views) for a document; null on failure.
    using FrameFactory = std::function<DocFrame*(DocTemplate& tmpl, Document& doc, const std::string& openingPath)>;

    DocTemplate(int menuResourceId, DocumentFactory makeDocument, FrameFactory makeFrame);
    ~DocTemplate() override;

    int menuResourceId() const { return m_menuId; }
    // Opens `path`, or a new empty document when `path` is empty. Null on failure (the
    // document and its frame are gone then).
    Document* OpenDocumentFile(const std::string& path, bool makeVisible = true);
    std::vector<Document*> documents() const;
    // Closes every document (OnCloseDocument each).
    void closeAllDocuments();
    // SaveModified for every document; false as soon as one answers Cancel.
    bool saveAllModified();

private:
    friend class Document;
    void removeDocument(Document* doc);

    int m_menuId;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    std::vector<std::unique_ptr<Document>> m_documents;
    int m_untitledCount = 0;
};

// What lower layers may ask of the main window.
class MainFrameServices {
public:
    virtual ~MainFrameServices() = default;
    virtual bool isFullScreen() const = 0;
    virtual void leaveFullScreen() = 0;
    virtual QWidget* mainWidget() = 0;
    // Puts `path` at the head of the recent-file list.
    virtual void addToRecentFileList(const std::string& path) = 0;
    // The window that a box or dialog shown without an owner of its own belongs to; null leaves
    // the choice to boxOwner.
    virtual QWidget* boxOwner() { return nullptr; }
};

MainFrameServices* mainFrame();  // null when there is no main window
MainFrameServices* setMainFrame(MainFrameServices* frame);

// The owner of a box or dialog shown without one: the main frame's choice, else the active
// window (null when there is none).
QWidget* boxOwner();

}  // namespace platform
