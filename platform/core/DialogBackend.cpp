/*
 * Sends every system dialog through a counting front: once the application is ending it cancels
 * the dialog unshown, otherwise it holds a ModalBoxScope while the installed backend shows it.
 * With no backend installed, a built-in one cancels every dialog. dialogBackend() always returns
 * that front, and setDialogBackend only swaps what sits behind it.
 */
#include "platform/core/DialogBackend.h"

#include "platform/core/ModalBoxes.h"

namespace platform {
namespace {

// Answers every dialog as cancelled, so callers never need a null check.
class CancellingBackend final : public DialogBackend {
public:
    std::optional<std::string> getFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::uint32_t> chooseColor(std::uint32_t) override { return std::nullopt; }
};

CancellingBackend g_cancelling;
DialogBackend* g_backend = nullptr;

// Looked up on each call, so swapping the backend affects only dialogs opened afterwards.
DialogBackend& installed()
{
    return g_backend ? *g_backend : g_cancelling;
}

// Every dialog passes here: it counts as up while the installed backend shows it, and an ending
// application cancels it unshown.
class CountingBackend final : public DialogBackend {
public:
    std::optional<std::string> getFile(const FileDialogRequest& request) override
    {
        if (applicationEnding())
            return std::nullopt;
        // The dialog counts as up for the whole call, so tasks given to runAfterModalBoxes wait
        // until it returns.
        ModalBoxScope up;
        return installed().getFile(request);
    }
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& startFolder) override
    {
        if (applicationEnding())
            return std::nullopt;
        ModalBoxScope up;
        return installed().chooseFolder(title, startFolder);
    }
    std::optional<std::uint32_t> chooseColor(std::uint32_t initial) override
    {
        if (applicationEnding())
            return std::nullopt;
        ModalBoxScope up;
        return installed().chooseColor(initial);
    }
};

CountingBackend g_counting;

}  // namespace

DialogBackend& dialogBackend()
{
    return g_counting;
}

// Stores the pointer without taking ownership; nullptr brings back the cancelling backend. The
// previous one, possibly null, is returned.
DialogBackend* setDialogBackend(DialogBackend* backend)
{
    DialogBackend* old = g_backend;
    g_backend = backend;
    return old;
}

}  // namespace platform
