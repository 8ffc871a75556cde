// CDIBDialogControl: input routing, the toolkit-wide messages and the name-addressed control operations.
#include <cstring>

#include "DIBDialogControl.h"
#include "DIBToolkitSettings.h"
#include "win32/text.h"

bool CDIBDialogControl::RouteMouse(int32_t x, int32_t y, int32_t* code, bool down, BYTE spare, int32_t wheel,
                                   uint32_t buttons, bool stopAtModalFront, bool resultWhenOverFront) {
    DialogEntry* front = GetActiveDialog();
    if (!front) return false;
    if (front->dialog->OnMouse(x, y, code, down, spare, spare, wheel, buttons)) return resultWhenOverFront;
    if (stopAtModalFront && front->modal) return false;
    // The walk takes the front dialog again when it is not modal.
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        DialogEntry* entry = m_Entries[i].get();
        if (entry->modal) continue;
        if (entry->dialog->OnMouse(x, y, code, down, spare, spare, wheel, buttons)) return true;
    }
    return false;
}

bool CDIBDialogControl::OnMouseMove(int32_t x, int32_t y, int32_t* code) {
    return RouteMouse(x, y, code, false, 0, 0, 0, false, false);
}

bool CDIBDialogControl::OnMouseWheel(int32_t x, int32_t y, int32_t wheel, int32_t* code) {
    return RouteMouse(x, y, code, false, 0, wheel, 0, false, false);
}

static uint32_t ButtonMask(int32_t button) {
    switch (button) {
        case 0: return DIBMOUSE_LEFT;
        case 1: return DIBMOUSE_RIGHT;
        case 2: return DIBMOUSE_MIDDLE;
        default: return 0;
    }
}

bool CDIBDialogControl::OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t* code) {
    return RouteMouse(x, y, code, true, 1, 0, ButtonMask(button), true, true);
}

bool CDIBDialogControl::OnMouseUp(int32_t x, int32_t y, int32_t button, int32_t* code) {
    return RouteMouse(x, y, code, false, 0, 0, ButtonMask(button), false, false);
}

void CDIBDialogControl::OnKeyDown(uint32_t virtualKey) {
    DialogEntry* front = GetActiveDialog();
    if (!front) return;
    BYTE key[2] = {0, 0};
    if (front->dialog->TranslateKey(virtualKey, key)) front->dialog->OnKey(MakeDibKey(key[0], key[1]));
}

bool CDIBDialogControl::OnChar(WCHAR ch) {
    DialogEntry* front = GetActiveDialog();
    if (!front) return false;
    if (front->dialog->OnChar(ch)) return true;
    if (front->modal) return false;
    for (auto& entry : m_Entries) {
        if (entry->modal) continue;
        if (entry->dialog->OnChar(ch)) return true;
    }
    return false;
}

DIBRESULT CDIBDialogControl::SendDibMessage(int32_t id, const char* controlName, int32_t msg, DIBARG a, DIBARG b,
                                            DIBARG c) {
    switch (msg) {
        case EDibMsg_Global_SetCountdownFormat:
            if (a >= 0 && a <= 3 && b != 0 && b != -1) {
                const WCHAR* format = reinterpret_cast<const WCHAR*>(b);
                WCHAR* target = g_DIBCountdownFormats[a];
                size_t n = 0;
                while (n < DIB_COUNTDOWN_FORMAT_CHARS - 1 && format[n]) {
                    target[n] = format[n];
                    ++n;
                }
                target[n] = 0;
            }
            return DIBRESULT_DONE;
        case EDibMsg_Global_SetTextColor:
        case EDibMsg_Global_SetFocusColor:
        case EDibMsg_Global_SetDisabledColor:
        case EDibMsg_Global_SetSelectedColor: {
            COLORREF* defaults[] = {&g_DIBDefaultTextColor, &g_DIBDefaultFocusColor, &g_DIBDefaultDisabledColor,
                                    &g_DIBDefaultSelectedColor};
            *defaults[msg - EDibMsg_Global_SetTextColor] = static_cast<COLORREF>(a);
            RefreshAllDialogs();
            BroadcastToAll(EDibMsg_Control_SetTextColor + (msg - EDibMsg_Global_SetTextColor), a, b);
            return DIBRESULT_DONE;
        }
        case EDibMsg_Global_SetColorTable:
            // The table is ten colours at a; a null pointer is refused like -1.
            if (a != -1 && a != 0) {
                RefreshAllDialogs();
                memcpy(g_DIBColorTable, reinterpret_cast<const COLORREF*>(a), sizeof g_DIBColorTable);
            }
            return DIBRESULT_DONE;
        case EDibMsg_Global_SetClickCode: BroadcastToAll(EDibMsg_Control_SetClickCode, a, b); return DIBRESULT_DONE;
        case EDibMsg_Global_SetSecondaryCode:
            BroadcastToAll(EDibMsg_Control_SetSecondaryCode, a, b);
            return DIBRESULT_DONE;
        default: break;
    }
    CDIBDialog* dialog = GetDialog(id);
    if (!dialog) return DIBRESULT_DONE;
    bool handled = false;
    const DIBRESULT result = dialog->Notify(controlName, msg, &handled, a, b, c);
    return handled ? result : DIBRESULT_DONE;
}

void CDIBDialogControl::RefreshAllDialogs() {
    for (auto& entry : m_Entries) entry->dialog->Refresh();
}

void CDIBDialogControl::SetDrawMode(int32_t mode) {
    if (mode < 1 || mode > 3) return;
    g_nDIBDrawMode = mode;
    RefreshAllDialogs();
}

void CDIBDialogControl::BroadcastToDialog(int32_t id, int32_t msg, DIBARG a, DIBARG b) {
    CDIBDialog* dialog = GetDialog(id);
    if (dialog) dialog->Broadcast(msg, a, b, -1);
}

void CDIBDialogControl::BroadcastToAll(int32_t msg, DIBARG a, DIBARG b) {
    for (auto& entry : m_Entries) entry->dialog->Broadcast(msg, a, b, -1);
}

bool CDIBDialogControl::SetDialogCallback(int32_t id, DIBChangeCallback callback) {
    CDIBDialog* dialog = GetDialog(id);
    if (!dialog) return false;
    dialog->SetChangeCallback(callback);
    return true;
}

bool CDIBDialogControl::SetFocusOnFirstClick(int32_t id, bool on) {
    CDIBDialog* dialog = GetDialog(id);
    if (!dialog) return false;
    dialog->SetFocusOnFirstClick(on);
    return true;
}

bool CDIBDialogControl::TakeOutsideClick(int32_t id) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->TakeOutsideClick();
}

bool CDIBDialogControl::SetControlText(int32_t id, const char* name, const WCHAR* text) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->SetControlText(name, text);
}

const WCHAR* CDIBDialogControl::GetControlText(int32_t id, const char* name) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog ? dialog->GetControlText(name) : nullptr;
}

bool CDIBDialogControl::SetControlFocus(int32_t id, const char* name, bool focused) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->SetControlFocus(name, focused);
}

bool CDIBDialogControl::IsControlFocused(int32_t id, const char* name) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->IsControlFocused(name);
}

bool CDIBDialogControl::SetControlValue(int32_t id, const char* name, int32_t value) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->SetControlValue(name, value);
}

int32_t CDIBDialogControl::GetControlValue(int32_t id, const char* name, bool missingAsMinusOne) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog ? dialog->GetControlValue(name, missingAsMinusOne) : -1;
}

bool CDIBDialogControl::SetControlFloat(int32_t id, const char* name, float value) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->SetControlFloat(name, value);
}

bool CDIBDialogControl::SetControlRange(int32_t id, const char* name, int32_t min, int32_t max, int32_t value) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->SetControlRange(name, min, max, value);
}

bool CDIBDialogControl::GetControlRange(int32_t id, const char* name, int32_t* min, int32_t* max, int32_t* value) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->GetControlRange(name, min, max, value);
}

bool CDIBDialogControl::EnableControl(int32_t id, const char* name, bool enabled) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->EnableControl(name, enabled);
}

bool CDIBDialogControl::IsControlEnabled(int32_t id, const char* name, bool* enabled) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->IsControlEnabled(name, enabled);
}

bool CDIBDialogControl::ShowControl(int32_t id, const char* name, bool show) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->ShowControl(name, show);
}

bool CDIBDialogControl::IsControlVisible(int32_t id, const char* name, bool* visible) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->IsControlVisible(name, visible);
}

bool CDIBDialogControl::SetControlPos(int32_t id, const char* name, const int32_t* x, const int32_t* y) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && x && y && dialog->SetControlPos(name, *x, *y);
}

bool CDIBDialogControl::GetControlPos(int32_t id, const char* name, int32_t* x, int32_t* y) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->GetControlPos(name, x, y);
}

bool CDIBDialogControl::SetControlSize(int32_t id, const char* name, const int32_t* width, const int32_t* height) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && width && height && dialog->SetControlSize(name, *width, *height);
}

bool CDIBDialogControl::GetControlSize(int32_t id, const char* name, int32_t* width, int32_t* height) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->GetControlSize(name, width, height);
}

bool CDIBDialogControl::SetControlSkin(int32_t id, const char* name, CDIBSkin* skin) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->SetControlSkin(name, skin);
}

bool CDIBDialogControl::SetControlFont(int32_t id, const char* name, const WCHAR* face, int32_t pointSize,
                                       int32_t weight) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->SetControlFont(name, face, pointSize, weight);
}

bool CDIBDialogControl::SetControlHighlight(int32_t id, const char* name, int32_t first, int32_t last) {
    CDIBDialog* dialog = GetDialog(id);
    return dialog && dialog->SetControlHighlight(name, first, last);
}
