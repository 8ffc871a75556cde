// CDIBDialogControl: ids, creation, fades, ages, rendering, geometry, input routing and messages.
#include "DIBDialogControl.h"

#include <cstring>

#include "DIBToolkitSettings.h"

namespace {

// The last id found by a list search and its position in the list (one for the program).
int32_t g_nLastFoundId = -1;
size_t g_nLastFoundPosition = 0;

float ClampFadeSeconds(float seconds) {
    if (seconds > DIB_FADE_MAX_SECONDS) return DIB_FADE_MAX_SECONDS;
    if (seconds < 0.0f) return 0.0f;
    return seconds;
}

}  // namespace

CDIBDialogControl::CDIBDialogControl() {
    for (auto& format : g_DIBCountdownFormats) format[0] = 0;
}

CDIBDialogControl::~CDIBDialogControl() {
    for (auto& entry : m_Entries) delete entry->dialog;
    m_Entries.clear();
}

int32_t CDIBDialogControl::NextId() const {
    int32_t largest = 0;
    for (const auto& entry : m_Entries)
        if (entry->id > largest) largest = entry->id;
    return largest + 1;
}

DialogEntry* CDIBDialogControl::AddEntry(CDIBDialog* dialog, int32_t id, bool modal) {
    auto entry = std::make_unique<DialogEntry>();
    entry->dialog = dialog;
    entry->id = id;
    entry->modal = modal;
    m_Entries.push_back(std::move(entry));
    return m_Entries.back().get();
}

void CDIBDialogControl::RemoveEntry(DialogEntry* entry) {
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (it->get() == entry) {
            m_Entries.erase(it);
            break;
        }
    }
    if (m_pFront == entry) m_pFront = nullptr;
    g_nLastFoundId = -1;
}

int32_t CDIBDialogControl::CreateDialogFromScript(const WCHAR* scriptPath, const char* dialogName, CDIBSkin* skin,
                                                  bool modal, bool large) {
    const int32_t id = NextId();
    CDIBDialog* dialog = new CDIBDialog;
    DialogEntry* entry = AddEntry(dialog, id, modal);
    if (!dialog->Init(scriptPath, dialogName, skin, large)) {
        delete dialog;
        RemoveEntry(entry);
        return -1;
    }
    entry->age = DIALOG_AGE_HIDDEN;
    entry->mark = 0;
    entry->halfAlpha = false;
    dialog->SetOwnerData(entry);
    dialog->SetEnabled(false);
    dialog->SetVisible(false);
    dialog->SetPosition(0, 0);
    entry->fade = DialogFade{};
    if (id <= DIB_DIALOG_ID_CACHE) {
        m_IdCache[id - 1] = entry;
        if (id > m_nCachedIdCount) m_nCachedIdCount = id;
    }
    ++m_nDialogCount;
    return id;
}

int32_t CDIBDialogControl::CreateIconDialog(CDIBSkin* skin, bool modal) {
    if (!skin) return -1;
    const int32_t id = NextId();
    CDIBDialog* dialog = new CDIBDialog;
    DialogEntry* entry = AddEntry(dialog, id, modal);
    dialog->SetSkin(skin);
    dialog->SetName("<icon>");
    dialog->SetIconMode(true);
    dialog->AdjustDialogSize(128, 128);
    dialog->SetOwnerData(entry);
    dialog->SetEnabled(false);
    dialog->SetVisible(false);
    dialog->SetPosition(0, 0);
    if (id <= DIB_DIALOG_ID_CACHE) {
        m_IdCache[id - 1] = entry;
        if (id > m_nCachedIdCount) m_nCachedIdCount = id;
    }
    ++m_nDialogCount;
    return id;
}

bool CDIBDialogControl::SetDialogIcon(int32_t id, const WCHAR* picturePath) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->SetIconImage(picturePath);
}

DialogEntry* CDIBDialogControl::FindDialogEntry(int32_t id) {
    if (id < 1) return nullptr;
    if (m_nCachedIdCount > 0 && id - 1 < m_nCachedIdCount) {
        DialogEntry* cached = m_IdCache[id - 1];
        if (cached && cached->id == id) return cached;
    }
    if (g_nLastFoundId == id && g_nLastFoundPosition < m_Entries.size() && m_Entries[g_nLastFoundPosition]->id == id)
        return m_Entries[g_nLastFoundPosition].get();
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i]->id == id) {
            g_nLastFoundId = id;
            g_nLastFoundPosition = i;
            return m_Entries[i].get();
        }
    }
    return nullptr;
}

DialogEntry* CDIBDialogControl::GetDialogEntry(int32_t id) { return FindDialogEntry(id); }

CDIBDialog* CDIBDialogControl::GetDialog(int32_t id) {
    DialogEntry* entry = FindDialogEntry(id);
    return entry ? entry->dialog : nullptr;
}

bool CDIBDialogControl::ShowDialog(int32_t id, float seconds) {
    DialogEntry* entry = FindDialogEntry(id);
    if (!entry) return false;
    CDIBDialog* dialog = entry->dialog;
    bool visible = dialog->IsVisible();
    if (visible && entry->fade.running) {
        if (entry->fade.direction == DIALOGFADE_SHOW) {
            entry->fade.duration = ClampFadeSeconds(seconds);
            dialog->TakeOutsideClick();
            return true;
        }
        visible = false;  // a dialog fading out counts as hidden
    }
    if (!visible) {
        dialog->SetEnabled(false);
        dialog->SetVisible(true);
        if (m_pFront == entry) m_pFront = nullptr;
        entry->age = DIALOG_AGE_NEW;
        StartFade(entry, DIALOGFADE_SHOW, 255, seconds);
        dialog->SetNeedsPaint();
        ActivateDialog(id);
        m_bFullRedraw = true;
    }
    dialog->TakeOutsideClick();
    return true;
}

bool CDIBDialogControl::HideDialog(int32_t id, float seconds) {
    DialogEntry* entry = FindDialogEntry(id);
    if (!entry) return false;
    CDIBDialog* dialog = entry->dialog;
    if (!dialog->IsVisible() || (entry->fade.running && entry->fade.direction == DIALOGFADE_HIDE)) return true;
    dialog->SetEnabled(false);
    StartFade(entry, DIALOGFADE_HIDE, 0, seconds);
    RenumberAges();
    dialog->SetNeedsPaint();
    return true;
}

void CDIBDialogControl::HideAllDialogs(float seconds) {
    for (auto& entry : m_Entries) HideDialog(entry->id, seconds);
}

bool CDIBDialogControl::ActivateDialog(int32_t id) {
    DialogEntry* target = FindDialogEntry(id);
    if (!target || !target->dialog->IsVisible()) return false;
    if (target->age == 0) return true;
    m_pFront = nullptr;
    bool renumber = false;
    for (auto& entry : m_Entries) {
        DialogEntry* e = entry.get();
        if (e == target) {
            e->age = 0;
            m_pFront = e;
            if (!e->fade.running) e->dialog->SetEnabled(true);
        } else if (e->dialog->IsVisible()) {
            if (e->age < DIALOG_AGE_NEW) ++e->age;
            if (e->age >= 4999) renumber = true;
            if (e->modal) e->dialog->SetEnabled(false);
        }
    }
    if (renumber) RenumberAges();
    return true;
}

bool CDIBDialogControl::IsDialogVisible(int32_t id) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->IsVisible();
}

bool CDIBDialogControl::EnableDialog(int32_t id, bool enabled) {
    CDIBDialog* dialog = GetDialog(id);
    if (!dialog) return false;
    dialog->SetEnabled(enabled);
    return true;
}

bool CDIBDialogControl::IsDialogEnabled(int32_t id) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->IsEnabled();
}

void CDIBDialogControl::SetDialogModal(int32_t id, bool modal) {
    for (auto& entry : m_Entries)
        if (id == -1 || entry->id == id) entry->modal = modal;
}

bool CDIBDialogControl::IsModalDialogVisible() const {
    for (const auto& entry : m_Entries)
        if (entry->modal && entry->dialog->IsVisible()) return true;
    return false;
}

void CDIBDialogControl::SetDialogHalfAlpha(int32_t id, bool halfAlpha) {
    DialogEntry* entry = FindDialogEntry(id);
    if (entry) entry->halfAlpha = halfAlpha;
}

void CDIBDialogControl::StartFade(DialogEntry* entry, int32_t direction, int32_t target, float seconds) {
    if (!entry) return;
    seconds = ClampFadeSeconds(seconds);
    DialogFade& fade = entry->fade;
    fade.targetAlpha = target;
    fade.direction = direction;
    if (direction == DIALOGFADE_HIDE) fade.hideFirstFrame = true;
    if (direction == DIALOGFADE_SHOW && seconds == 0.0f) {
        FinishFade(entry);
        return;
    }
    fade.running = true;
    fade.startAlpha = fade.alpha;
    fade.startTime = -1.0f;
    fade.duration = seconds;
}

int32_t CDIBDialogControl::FadeAlphaAt(const DialogFade& fade, float now) {
    if (fade.duration <= 0.0f) return fade.targetAlpha;
    const double elapsed = static_cast<double>(now) - fade.startTime;
    double alpha = fade.startAlpha + (fade.targetAlpha - fade.startAlpha) * elapsed / fade.duration;
    if (alpha < 0.0) alpha = 0.0;
    if (alpha > 255.0) alpha = 255.0;
    return static_cast<int32_t>(alpha);
}

int32_t CDIBDialogControl::UpdateFade(DialogEntry* entry, float now, bool* hideFinished) {
    if (hideFinished) *hideFinished = false;
    if (!entry) return 0;
    DialogFade& fade = entry->fade;
    if (!fade.running) return fade.alpha;
    if (fade.startTime == -1.0f) fade.startTime = now;
    if (!fade.hideFirstFrame && (now >= fade.startTime + fade.duration || fade.alpha == fade.targetAlpha)) {
        const bool hid = FinishFade(entry);
        if (hideFinished) *hideFinished = hid;
        return fade.alpha;
    }
    fade.hideFirstFrame = false;
    fade.alpha = FadeAlphaAt(fade, now);
    if (fade.direction == DIALOGFADE_SHOW && now - fade.startTime > 1.0f && fade.alpha > 127)
        entry->dialog->SetEnabled(true);
    return fade.alpha;
}

bool CDIBDialogControl::FinishFade(DialogEntry* entry) {
    DialogFade& fade = entry->fade;
    fade.running = false;
    fade.alpha = fade.targetAlpha;
    bool hid = false;
    if (fade.direction == DIALOGFADE_HIDE) {
        entry->dialog->SetVisible(false);
        entry->age = DIALOG_AGE_HIDDEN;
        if (m_pFront == entry) m_pFront = nullptr;
        hid = true;
    } else {
        entry->dialog->SetEnabled(true);
    }
    RenumberAges();
    m_bFullRedraw = true;
    if (hid) {
        // The dialog now in front takes input again (a modal dialog left under a closed message box).
        DialogEntry* front = GetActiveDialog();
        if (front && !front->fade.running) front->dialog->SetEnabled(true);
    }
    return hid;
}

void CDIBDialogControl::RenumberAges() {
    int32_t visible = 0;
    for (auto& entry : m_Entries) {
        DialogEntry* e = entry.get();
        e->mark = 0;
        if (e->age > DIALOG_AGE_NEW || e->age < DIALOG_AGE_HIDDEN) e->age = DIALOG_AGE_HIDDEN;
        if (!e->dialog->IsVisible()) {
            e->age = DIALOG_AGE_HIDDEN;
            e->mark = 1;
            if (m_pFront == e) m_pFront = nullptr;
            continue;
        }
        if (e->age == DIALOG_AGE_HIDDEN) {
            e->age = DIALOG_AGE_NEW;
            if (m_pFront == e) m_pFront = nullptr;
        }
        ++visible;
    }
    for (int32_t rank = visible; rank >= 1; --rank) {
        DialogEntry* oldest = nullptr;
        for (auto& entry : m_Entries) {
            DialogEntry* e = entry.get();
            if (e->mark) continue;
            if (!oldest || e->age > oldest->age) oldest = e;
        }
        if (!oldest) break;
        oldest->age = rank;
        oldest->mark = 1;
    }
}

DialogEntry* CDIBDialogControl::GetActiveDialog() {
    if (m_pFront) return m_pFront;
    DialogEntry* front = nullptr;
    for (auto& entry : m_Entries) {
        DialogEntry* e = entry.get();
        if (e->age == DIALOG_AGE_HIDDEN || e->age >= DIALOG_AGE_NEW) continue;
        if (!front || e->age < front->age) front = e;
    }
    m_pFront = front;
    return front;
}

DialogEntry* CDIBDialogControl::GetOldestDialog() {
    DialogEntry* oldest = nullptr;
    for (auto& entry : m_Entries) {
        DialogEntry* e = entry.get();
        if (e->age < 0) continue;
        if (!oldest || e->age > oldest->age) oldest = e;
    }
    return oldest;
}

DialogEntry* CDIBDialogControl::GetNextYoungerDialog(const DialogEntry* from) {
    if (!from) return nullptr;
    DialogEntry* next = nullptr;
    for (auto& entry : m_Entries) {
        DialogEntry* e = entry.get();
        if (e->age < 0 || e->age >= from->age) continue;
        if (!next || e->age > next->age) next = e;
    }
    return next;
}

bool CDIBDialogControl::RenderDialog(DialogEntry* entry, bool alpha, DialogSurfaceInfo* out, bool force, bool* moved) {
    if (!entry) return false;
    CDIBDialog* dialog = entry->dialog;
    if (moved) *moved = dialog->TakeMoved();
    bool repainted = false;
    if (dialog->NeedsPaint() || force) {
        dialog->SetNeedsPaint();
        dialog->Paint(alpha);
        repainted = true;
    }
    if (out) {
        out->x = dialog->GetScreenX();
        out->y = dialog->GetScreenY();
        out->surfaceWidth = dialog->GetSurfaceWidth();
        out->surfaceHeight = dialog->GetSurfaceHeight();
        out->displayWidth = dialog->GetDisplayWidth();
        out->displayHeight = dialog->GetDisplayHeight();
        out->pixels = dialog->GetPixels();
        RECT changed{0, 0, 0, 0};
        if (m_bFullRedraw)
            changed = RECT{0, 0, dialog->GetSurfaceWidth(), dialog->GetSurfaceHeight()};
        else if (repainted)
            changed = dialog->GetDirtyRect();
        out->changedLeft = changed.left;
        out->changedTop = changed.top;
        out->changedRight = changed.right;
        out->changedBottom = changed.bottom;
    }
    m_bFullRedraw = false;
    return repainted;
}

bool CDIBDialogControl::InvalidateDialog(int32_t id) {
    CDIBDialog* dialog = GetDialog(id);
    if (!dialog) return false;
    dialog->SetNeedsPaint();
    return true;
}

bool CDIBDialogControl::CentreDialog(int32_t id, int32_t screenWidth, int32_t screenHeight) {
    bool found = id == -1;
    for (auto& entry : m_Entries) {
        if (id != -1 && entry->id != id) continue;
        entry->dialog->CentreOn(screenWidth / 2, screenHeight / 2);
        found = true;
    }
    return found;
}

bool CDIBDialogControl::SetDialogPos(int32_t id, int32_t x, int32_t y) {
    CDIBDialog* dialog = GetDialog(id);
    if (!dialog) return false;
    dialog->SetPosition(x, y);
    return true;
}

bool CDIBDialogControl::GetDialogPos(int32_t id, int32_t* x, int32_t* y) {
    CDIBDialog* dialog = GetDialog(id);
    if (!dialog) return false;
    if (x) *x = dialog->GetScreenX();
    if (y) *y = dialog->GetScreenY();
    return true;
}

bool CDIBDialogControl::GetDialogSize(int32_t id, int32_t* width, int32_t* height) {
    CDIBDialog* dialog = GetDialog(id);
    if (!dialog) return false;
    if (width) *width = dialog->GetSurfaceWidth();
    if (height) *height = dialog->GetSurfaceHeight();
    return true;
}

bool CDIBDialogControl::ResizeDialogSurface(int32_t id, int32_t width, int32_t height) {
    CDIBDialog* dialog = GetDialog(id);
    if (!dialog || !dialog->CreateSurface(width, height)) return false;
    dialog->Refresh();
    return true;
}

bool CDIBDialogControl::SetDialogDisplaySize(int32_t id, int32_t width, int32_t height) {
    CDIBDialog* dialog = GetDialog(id);
    if (!dialog) return false;
    dialog->SetDisplaySize(width, height);
    return true;
}

void CDIBDialogControl::AdjustAllFontSizes(int32_t delta) {
    for (auto& entry : m_Entries) {
        int32_t size = entry->dialog->GetFontSize() + delta;
        if (size < 4) size = 4;
        entry->dialog->SetFontSize(size);
    }
}

bool CDIBDialogControl::AdjustFontSize(int32_t id, int32_t delta) {
    CDIBDialog* dialog = GetDialog(id);
    if (!dialog) return false;
    int32_t size = dialog->GetFontSize() + delta;
    if (size < 4) size = 4;
    dialog->SetFontSize(size);
    return true;
}
