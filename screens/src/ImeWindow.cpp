// The input-method window: the composition string and the candidate list while a name is typed.
#include "AquariumApp.h"
#include "DIBListBox.h"
#include "DIBScrollBar.h"

// Keeps the input-method dialog in step with m_ImeState. The geometry recorded here is the base of
// every later placement, so it must be taken before the controls are first moved. LayoutImeWindow
// opens the dialog, and UpdateImeWindow then follows the composition and candidate flags.
void CAquariumApp::RecordImeDesign() {
    ImeDesignGeometry& d = m_ImeDesign;
    m_DialogControl.GetDialogSize(m_nDlgIme, &d.surfaceWidth, &d.surfaceHeight);
    m_DialogControl.GetControlPos(m_nDlgIme, "IDC_EDIT1", &d.editX, &d.editY);
    m_DialogControl.GetControlSize(m_nDlgIme, "IDC_EDIT1", &d.editWidth, &d.editHeight);
    m_DialogControl.GetControlPos(m_nDlgIme, "IDC_FISH_LIST", &d.listX, &d.listY);
    m_DialogControl.GetControlSize(m_nDlgIme, "IDC_FISH_LIST", &d.listWidth, &d.listHeight);
}

// Positions are worked out from the recorded design each time, so repeated calls do not add up.
// With the list first, it takes the edit control's place and the edit control ends level with its
// bottom: edit y 10, heights 20 and 100 give 10 + 100 - 20 = 90.
void CAquariumApp::PlaceImeControls(bool listFirst) {
    const ImeDesignGeometry& d = m_ImeDesign;
    int32_t editX = d.editX, editY = d.editY, listX = d.listX, listY = d.listY;
    if (listFirst) {
        listX = d.editX;
        listY = d.editY;
        editY = listY + d.listHeight - d.editHeight;
    }
    m_DialogControl.SetControlPos(m_nDlgIme, "IDC_EDIT1", &editX, &editY);
    m_DialogControl.SetControlPos(m_nDlgIme, "IDC_FISH_LIST", &listX, &listY);
    MoveScrollBarToList(m_nDlgIme, "IDC_FISH_LIST");
}

const WCHAR* CAquariumApp::BuildImeListText() {
    std::u16string text;
    for (size_t i = 0; i < m_ImeState.candidates.size(); ++i) {
        if (i > 0) text += u'\n';
        text += m_ImeState.candidates[i];
    }
    const size_t capacity = sizeof m_szImeListText / sizeof m_szImeListText[0];
    // A text that is too long is cut to leave room for the zero, possibly inside a candidate. The
    // returned pointer refers to a member buffer that the next call overwrites.
    const size_t length = std::min(text.size(), capacity - 1);
    text.copy(m_szImeListText, length);
    m_szImeListText[length] = 0;
    return m_szImeListText;
}

void CAquariumApp::ShowImeControl(const char* control, bool show) {
    m_DialogControl.ShowControl(m_nDlgIme, control, show);
    if (show) m_DialogControl.EnableControl(m_nDlgIme, control, true);
}

void CAquariumApp::ShowImeWindow(bool show) {
    if (show) {
        m_DialogControl.ShowDialog(m_nDlgIme, 0.0f);
        if (m_hSavedImeContext) g_Ime.ImmAssociateContext(m_hWnd, m_hSavedImeContext);
        return;
    }
    // The composition is cancelled while the window still has its context; after the detaching
    // below there would be none to notify. A second hide finds no previous context and so keeps
    // the saved one.
    if (HIMC context = g_Ime.ImmGetContext(m_hWnd)) {
        g_Ime.ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
        g_Ime.ImmNotifyIME(context, NI_CLOSECANDIDATE, 0, 0);
        g_Ime.ImmReleaseContext(m_hWnd, context);
    }
    // The context taken off the window is kept, so that the next show gives it back in every language.
    if (HIMC previous = g_Ime.ImmAssociateContext(m_hWnd, nullptr)) m_hSavedImeContext = previous;
    m_DialogControl.HideDialog(m_nDlgIme, 0.0f);
}

void CAquariumApp::LayoutImeWindow(bool listFirst) {
    const ImeDesignGeometry& d = m_ImeDesign;
    PlaceImeControls(listFirst);
    ShowImeWindow(true);
    m_DialogControl.SendDibMessage(m_nDlgIme, "IDC_EDIT1", EDibMsg_Edit_SetReadOnly, 1, 0, 0);
    ShowImeControl("IDC_FISH_LIST", m_ImeState.candidateList);
    ShowImeControl("IDC_EDIT1", m_ImeState.composition);
    m_DialogControl.ResizeDialogSurface(m_nDlgIme, d.surfaceWidth,
                                        listFirst ? d.surfaceHeight : d.listHeight + d.editY);
    m_DialogControl.InvalidateDialog(m_nDlgIme);
    m_DialogControl.RefreshAllDialogs();
    // The shown flags are set to the opposite of the state, so the next UpdateImeWindow sees a
    // change and does its full refresh.
    m_bImeCompositionShown = !m_ImeState.composition;
    m_bImeCandidatesShown = !m_ImeState.candidateList;
}

// Returns whether there is anything to show; only then is the dialog activated.
bool CAquariumApp::UpdateImeWindow(bool listFirst) {
    const ImeDesignGeometry& d = m_ImeDesign;
    PlaceImeControls(listFirst);
    // Visibility and surface size are redone only when one of the flags changes, not in every
    // call.
    if (m_ImeState.composition != m_bImeCompositionShown || m_ImeState.candidateList != m_bImeCandidatesShown) {
        m_bImeCompositionShown = m_ImeState.composition;
        m_bImeCandidatesShown = m_ImeState.candidateList;
        if (m_ImeState.candidateList) {
            m_DialogControl.SetControlText(m_nDlgIme, "IDC_FISH_LIST", BuildImeListText());
            ShowImeControl("IDC_FISH_LIST", true);
            m_DialogControl.ResizeDialogSurface(m_nDlgIme, d.surfaceWidth, d.surfaceHeight);
        } else {
            ShowImeControl("IDC_FISH_LIST", false);
            // Without candidates the surface ends below the edit control, for example at 20 + 10 =
            // 30. With the list first the edit control sits low, so the full height stays.
            m_DialogControl.ResizeDialogSurface(m_nDlgIme, d.surfaceWidth,
                                                listFirst ? d.surfaceHeight : d.editHeight + d.editY);
        }
        ShowImeControl("IDC_EDIT1", m_ImeState.composition);
        m_DialogControl.InvalidateDialog(m_nDlgIme);
        m_DialogControl.RefreshAllDialogs();
    }
    if (m_ImeState.candidateList) {
        m_DialogControl.SetControlText(m_nDlgIme, "IDC_FISH_LIST", BuildImeListText());
        // The selected index counts from 0 and list rows from 1, so index 0 becomes row 1.
        m_DialogControl.SetControlValue(m_nDlgIme, "IDC_FISH_LIST", m_ImeState.selected + 1);
    }
    if (!m_ImeState.candidateList && !m_ImeState.composition) return false;
    m_DialogControl.ActivateDialog(m_nDlgIme);
    return true;
}
