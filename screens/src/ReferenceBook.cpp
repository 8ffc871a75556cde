// ReferenceBook: every species of the fish catalogue with a preview of its model and the texts of its
// model file; the arrow keys walk the list as well as the mouse.
#include <algorithm>

#include "AquariumApp.h"
#include "FishModelTexts.h"
#include "tank/TankController.h"
#include "tank/TankObjects.h"
#include "tank/TankRenderer.h"
#include "win32/format.h"

// Called on each pass of the list stage. The dialog is filled only after the model has been
// loaded, so the previous texts stay until then. The name comes from the loaded preview model and
// the other texts from the model file.
void CAquariumApp::ReferenceShowEntry(CatalogueEntry* entry) {
    CTankRenderer* renderer = m_pTankController ? m_pTankController->m_pRenderer.get() : nullptr;
    int32_t modelId = entry->id;
    if (!LoadFishModel(m_FishCatalogue, entry, &modelId, false, false, true)) return;
    if (!renderer || !renderer->m_pPreviewModel) return;
    const WCHAR* name = renderer->m_pPreviewModel->m_szName;
    FishModelTexts texts;
    // If the file does not open, the texts stay empty and their controls are cleared, so that no
    // other species' description is left standing.
    if (FILE* file = _wfopen(entry->path, u"rb")) {
        ReadFishModelTexts(file, &texts);
        fclose(file);
    }
    m_DialogControl.SetControlText(m_nDlgReferenceBook, "IDC_NAME", name);
    m_DialogControl.SetControlText(m_nDlgReferenceBook, "IDC_ZOO_NAME", texts.zooName.c_str());
    m_DialogControl.SetControlText(m_nDlgReferenceBook, "IDC_DESC", texts.description.c_str());
    WCHAR format[512] = {}, footer[512] = {};
    // The footer is a language string with the species name put into it.
    LoadLanguageString(98, format);
    win32::FormatW(footer, 512, format, name);
    m_DialogControl.SetControlText(m_nDlgReferenceBook, "IDC_FOOTER", footer);
    m_PreviewEntry = entry;
    m_PreviewStock = nullptr;
}

// Stage 0 clears what is left of an earlier preview, stage 1 fills and shows the dialog, and the
// last stage runs on each call until Back is pressed.
void CAquariumApp::ReferenceBook(bool firstTime, bool childReturned) {
    (void)childReturned;
    const GameStateHandler self = &CAquariumApp::ReferenceBook;
    int32_t& stage = m_nReferenceStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }
    m_nViewMode = VIEW_TANK;
    const int32_t dialog = m_nDlgReferenceBook;
    const int32_t count = static_cast<int32_t>(m_FishCatalogue.size());
    switch (stage) {
        case 0:
            DropPreview();
            for (const char* medal : {"IDC_MEDAL", "IDC_NO_MEDAL"}) {
                m_DialogControl.ShowControl(dialog, medal, false);
                m_DialogControl.EnableControl(dialog, medal, false);
            }
            SetStateStage(self, &stage, 1);
            break;

        case 1: {
            size_t used = 0;
            const size_t cap = sizeof m_szListText / sizeof m_szListText[0];
            m_szListText[0] = 0;
            for (size_t i = 0; i < m_FishCatalogue.size(); ++i) {
                // Each name is written at the end of the text so far, into the room that is left,
                // with a line break before all but the first. A negative result ends the list
                // there.
                const int written = win32::FormatW(m_szListText + used, cap - used, i == 0 ? u"%s" : u"\n%s",
                                                   static_cast<const WCHAR*>(m_FishCatalogue[i]->name));
                if (written < 0) break;
                used += static_cast<size_t>(written);
            }
            m_DialogControl.SetControlText(dialog, "IDC_LIST", m_szListText);
            // Rows count from 1, so the first species is row 1.
            if (count > 0) m_DialogControl.SetControlValue(dialog, "IDC_LIST", 1);
            m_DialogControl.ShowDialog(dialog, 0.5f);
            m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
            SetStateStage(self, &stage, 2);
            break;
        }

        default: {
            m_nViewMode = VIEW_REFERENCE;
            // A changed preview rectangle drops the model before the entry is shown again below.
            if (UpdatePreviewRect(dialog, "IDC_PREVIEW")) DropPreview();
            const int32_t row = m_DialogControl.GetControlValue(dialog, "IDC_LIST", false);
            // Row 1 is index 0, and a row outside the list is brought into it: row 0 shows the
            // first species. The count is tested first because clamp needs its lower bound to be
            // no greater than its upper one.
            if (count > 0) ReferenceShowEntry(m_FishCatalogue[size_t(std::clamp(row, 1, count) - 1)].get());
            // The list moves its own selection on an arrow key that reaches it: the key goes to the
            // front dialog, and there to the focused control.
            const DialogEntry* front = m_DialogControl.GetActiveDialog();
            // Without this test, an arrow key pressed while the list has the focus would move the
            // selection twice, once by the list and once here.
            const bool listMoves = front && front->id == dialog && m_DialogControl.IsControlFocused(dialog, "IDC_LIST");
            if (m_KeyState[VK_UP]) {
                // Clearing the key makes one press count as one step; otherwise the selection
                // would move on with each pass.
                m_KeyState[VK_UP] = 0;
                if (!listMoves && row > 1) m_DialogControl.SetControlValue(dialog, "IDC_LIST", row - 1);
            }
            if (m_KeyState[VK_DOWN]) {
                m_KeyState[VK_DOWN] = 0;
                // The selection stops at the last species and does not wrap round to the first.
                if (!listMoves && row < count) m_DialogControl.SetControlValue(dialog, "IDC_LIST", row + 1);
            }
            if (UpdateBackButton(false)) {
                m_DialogControl.HideDialog(dialog, 0.5f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
                ReturnGameState(0);
            }
            break;
        }
    }
}
