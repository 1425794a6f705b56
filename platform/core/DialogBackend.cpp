#include "platform/core/DialogBackend.h"

namespace platform {
namespace {

class CancellingBackend final : public DialogBackend {
public:
    std::optional<std::string> getFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::uint32_t> chooseColor(std::uint32_t) override { return std::nullopt; }
};

CancellingBackend g_cancelling;
DialogBackend* g_backend = nullptr;

}  // namespace

DialogBackend& dialogBackend()
{
    return g_backend ? *g_backend : g_cancelling;
}

DialogBackend* setDialogBackend(DialogBackend* backend)
{
    DialogBackend* old = g_backend;
    g_backend = backend;
    return old;
}

}  // namespace platform
