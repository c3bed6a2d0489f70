/*
 * Keeps a host's editor calls in step with one live panel. createPanel replaces any earlier panel,
 * records the new window and its thread, and loads the effect's values before showing it.
 * attachEffect and refresh check the calling thread against that record and either update the
 * panel directly or post a message to its window. The effect should be attached before
 * createPanel, because a panel binds its widgets only while it is being created and only if it has
 * an effect.
 */
#include "host/effect_editor.h"

#include <new>

#include "framework/effect_base.h"
#include "framework/plugin_factory.h"
#include "host/editor_window.h"

namespace corvane {

// The table pointer first, then the fields in their documented order.
void checkEffectEditorLayout() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(EffectEditor, factory_) == sizeof(void*));
    static_assert(offsetof(EffectEditor, effect_) == 2 * sizeof(void*));
    static_assert(offsetof(EffectEditor, panel_) == 3 * sizeof(void*));
#pragma GCC diagnostic pop
}

EditorInterface* EditorInterface::destroy(int32_t flags) noexcept {
    return destroyObject(this, flags);
}

EffectEditor::EffectEditor(PluginFactory* factory) noexcept : factory_(factory) {}

EffectEditor::~EffectEditor() { discardPanel(); }

EditorInterface* EffectEditor::destroy(int32_t flags) noexcept {
    return destroyObject(this, flags);
}

PluginFactory* EffectEditor::getFactory() noexcept { return factory_; }

int32_t EffectEditor::attachEffect(EffectBase* effect) noexcept {
    effect_ = effect;
    if (onPanelThread()) {
        if (panel_) {
            panel_->setEffect(effect);
            panel_->showValues();
        }
    } else {
        EditorWindow::postEffect(panelWindow_.load(), effect);
    }
    return 1;
}

EffectEditor::PanelSize EffectEditor::measurePanel() noexcept {
    // The fallback stands unless the probe, its window and its rectangle are all obtained; edges
    // at 100 and 500 give a width of 400.
    PanelSize size{kFallbackWidth, kFallbackHeight};
    EditorWindow* probe = new (std::nothrow) EditorWindow(effect_);
    if (!probe) return size;
    if (HWND window = probe->create(GetDesktopWindow())) {
        RECT r;
        if (GetWindowRect(window, &r)) size = {r.right - r.left, r.bottom - r.top};
    }
    probe->destroy(1);  // ends the hidden window with it
    return size;
}

int32_t EffectEditor::getWidth() noexcept { return measurePanel().width; }

int32_t EffectEditor::getHeight() noexcept { return measurePanel().height; }

int32_t EffectEditor::reservedA() noexcept { return 0; }

const char* EffectEditor::getTitle() noexcept {
    if (!factory_) return kNoFactoryTitle;
    const char* title = factory_->infoString(InfoIndex::FullName);
    return title ? title : "";
}

int32_t EffectEditor::createPanel(HWND parent, int32_t x, int32_t y, int32_t width,
                                  int32_t height) noexcept {
    discardPanel();
    // A size not given is the panel's natural one: one measurement serves both (getWidth and
    // getHeight would each build a hidden panel of their own).
    if (width <= 0 || height <= 0) {
        // Only the missing side is replaced: 500 x 0 with a natural size of 400 x 300 becomes 500
        // x 300.
        const PanelSize natural = measurePanel();
        if (width <= 0) width = natural.width;
        if (height <= 0) height = natural.height;
    }

    panel_ = new (std::nothrow) EditorWindow(effect_);
    if (!panel_) return 1;
    HWND window = panel_->create(parent);
    // Stored before the window because onPanelThread reads the two in the opposite order: a thread
    // that sees the new window then also sees which thread owns it.
    panelThread_.store(GetCurrentThreadId());
    panelWindow_.store(window);
    // Runs directly, as this thread now owns the panel; if no window was made, the widgets are
    // unbound and showValues does nothing.
    refresh();
    if (window) {
        MoveWindow(window, x, y, width, height, TRUE);
        ShowWindow(window, SW_SHOWNORMAL);
    }
    return 1;
}

int32_t EffectEditor::refresh() noexcept {
    if (onPanelThread()) {
        if (panel_) panel_->showValues();
    } else {
        EditorWindow::postRefresh(panelWindow_.load());
    }
    return 1;
}

int32_t EffectEditor::reservedB(int32_t, int32_t) noexcept { return 0; }

void EffectEditor::discardPanel() noexcept {
    panelWindow_.store(nullptr);
    if (panel_) {
        panel_->destroy(1);
        // Cleared so that a later call, such as the destructor's, does not end the same panel
        // twice.
        panel_ = nullptr;
    }
}

bool EffectEditor::onPanelThread() const noexcept {
    const HWND window = panelWindow_.load();
    // Without a panel window every thread may act directly: there is nothing to race with.
    return !window || panelThread_.load() == GetCurrentThreadId();
}

}  // namespace corvane
