/*
 * Keeps an installed owner pointer and a headless queue made on demand per thread; the installed
 * owner takes precedence.
 */
#include "process/LNotifyOwner.h"

#include <memory>

#include "process/LHeadlessNotifyOwner.h"

namespace sonetto {

namespace {
thread_local LNotifyOwner* t_installed = nullptr;
thread_local std::unique_ptr<LHeadlessNotifyOwner> t_headless;
} // namespace

LNotifyOwner& LNotifyOwner::ForCurrentThread() {
    if (t_installed)
        return *t_installed;
    if (!t_headless)
        t_headless = std::make_unique<LHeadlessNotifyOwner>();
    return *t_headless;
}

LNotifyOwner* LNotifyOwner::InstallForCurrentThread(LNotifyOwner* owner) {
    // The pointer is borrowed and not deleted here; passing the returned one back in restores the
    // previous owner.
    LNotifyOwner* previous = t_installed;
    t_installed = owner;
    return previous;
}

} // namespace sonetto
