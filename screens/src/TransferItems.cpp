// TransferItems: fish move between the current tank and the user's storage, both lists grouped by name,
// with a preview and an information line for the selected fish. On the first visit a help picture
// comes first and a question before the screen closes.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "AquariumApp.h"
#include "Journal.h"
#include "sim/SpeciesBlock.h"
#include "tank/ModelCategory.h"
#include "tank/TankController.h"
#include "tank/TankObjects.h"
#include "tank/TankRenderer.h"
#include "win32/format.h"

namespace {

// Drives the transfer dialog in stages: 0 prepares, 3 rebuilds lists and preview from the records,
// 4 watches the controls, 5 asks before leaving where that is needed and 6 acts on the answer. A
// new row, another focused list, a moved preview or a transferred fish leads back to stage 3
// instead of patching the display. A fish belongs to one list at a time, the tank's or the
// storage, and TransferMove keeps the scene in step when it changes hands.
constexpr size_t kMaxTankFish = 50;
const char* const kTankList = "IDC_ITEM_LIST";
const char* const kStorageList = "IDC_ITEM_LIST3";

}  // namespace

// Adds the dialog's position to the control's: a dialog at 100, 50 with a control at 20, 30 of
// size 200 by 150 gives 120, 80, 320, 230. Returns whether that differs from the previous call, so
// each change is reported once.
bool CAquariumApp::UpdatePreviewRect(int32_t dialogId, const char* control) {
    int32_t dx = 0, dy = 0, cx = 0, cy = 0, cw = 0, ch = 0;
    m_DialogControl.GetDialogPos(dialogId, &dx, &dy);
    m_DialogControl.GetControlPos(dialogId, control, &cx, &cy);
    m_DialogControl.GetControlSize(dialogId, control, &cw, &ch);
    m_rcPreview = {dx + cx, dy + cy, dx + cx + cw, dy + cy + ch};
    const bool changed = m_rcPreview.left != m_rcPreviewLast.left || m_rcPreview.top != m_rcPreviewLast.top ||
                         m_rcPreview.right != m_rcPreviewLast.right || m_rcPreview.bottom != m_rcPreviewLast.bottom;
    m_rcPreviewLast = m_rcPreview;
    return changed;
}

// model must not be null, as its name is printed; a model that is not a fish, or has no species
// block, gives age 0.
void CAquariumApp::FormatFishInfo(const CBaseTankObject_DX* model, const FishRecord* fish, WCHAR* out, size_t cap) {
    WCHAR format[512] = {}, sex[512] = {};
    LoadLanguageString(50, format);
    LoadLanguageString(fish->snapshot.sex == 1 ? 51 : 52, sex);
    // The age in days: the fish's share of the days its species takes to grow up.
    const auto* fishModel = dynamic_cast<const CFishObject_DX*>(model);
    const int64_t maturity = fishModel && fishModel->m_pSpecies ? (*fishModel->m_pSpecies)[sim::SV_MATURITY_DAYS] : 0;
    // agePercent is a share of the maturity time, worked out in minutes with whole-number
    // division. For 90 days and 50 percent: 90 * 1440 / 100 = 1296, times 50 = 64800, divided by
    // 1440 = 45 days.
    const int64_t days = (maturity * 1440 / 100) * fish->agePercent / 1440;
    const int32_t age = static_cast<int32_t>(std::clamp<int64_t>(days, INT32_MIN, INT32_MAX));
    win32::FormatW(out, cap, format, static_cast<const WCHAR*>(model->m_szName), static_cast<const WCHAR*>(sex), age);
}

void CAquariumApp::SetTransferStage(int32_t stage) {
    SetStateStage(&CAquariumApp::TransferItems, &m_nTransferStage, stage);
}

void CAquariumApp::TransferBuild() {
    TankRecord* tank = m_pCurrentUser->currentTank;
    CTankRenderer* renderer = m_pTankController ? m_pTankController->m_pRenderer.get() : nullptr;
    m_DialogControl.ShowDialog(m_nDlgTransfer, 0.5f);
    // Brings m_rcPreview up to date before a model is loaded into it. The result is dropped, since
    // a rebuild is under way anyway.
    UpdatePreviewRect(m_nDlgTransfer, "IDC_IMAGE");
    if (m_DialogControl.IsControlFocused(m_nDlgTransfer, kTankList))
        m_nTransferFocus = 1;
    else if (m_DialogControl.IsControlFocused(m_nDlgTransfer, kStorageList))
        m_nTransferFocus = 2;

    static const RecordList<FishRecord> kNoFish;
    const RecordList<FishRecord>& tankFish = tank ? tank->fish : kNoFish;
    BuildTransferGroups(tankFish, m_TankGroups);
    BuildTransferGroups(m_pCurrentUser->storageFish, m_StorageGroups);
    WCHAR empty[512] = {};
    LoadLanguageString(9, empty);
    const size_t cap = sizeof m_szListText / sizeof m_szListText[0];
    FormatTransferList(m_TankGroups, empty, m_szListText, cap);
    m_DialogControl.SetControlText(m_nDlgTransfer, kTankList, m_szListText);
    FormatTransferList(m_StorageGroups, empty, m_szListText, cap);
    m_DialogControl.SetControlText(m_nDlgTransfer, kStorageList, m_szListText);
    // At most one of the two buttons is enabled: the one whose source is the focused list, and
    // only if that list has fish.
    m_DialogControl.EnableControl(m_nDlgTransfer, "IDC_MOVE", !m_TankGroups.empty() && m_nTransferFocus == 1);
    m_DialogControl.EnableControl(m_nDlgTransfer, "IDC_MOVE2", !m_StorageGroups.empty() && m_nTransferFocus == 2);

    const bool tankInFocus = m_nTransferFocus == 1;
    const std::vector<TransferGroup>& groups = tankInFocus ? m_TankGroups : m_StorageGroups;
    const RecordList<FishRecord>& fish = tankInFocus ? tankFish : m_pCurrentUser->storageFish;
    // Kept unclamped, as TransferInteract compares it with the raw control value; a clamped copy
    // could differ on each call and cause one rebuild after another.
    m_nTransferRow = m_DialogControl.GetControlValue(m_nDlgTransfer, tankInFocus ? kTankList : kStorageList, false);
    m_nTransferFishIndex = -1;
    if (!groups.empty()) {
        // Rows count from 1. An out-of-range value falls back to the nearest row: 0 becomes 1, and
        // 5 with three groups becomes 3.
        const size_t row = static_cast<size_t>(std::clamp<int32_t>(m_nTransferRow, 1, int32_t(groups.size())));
        m_nTransferFishIndex = groups[row - 1].first;
        FishRecord* selected = fish[size_t(m_nTransferFishIndex)].get();
        CatalogueEntry* species = FindFishSpecies(selected);
        int32_t modelId = species ? species->id : 0;
        // False also means that the right preview is already loaded, so the information line below
        // is written whatever the result, as long as a preview model exists.
        if (species && LoadFishModel(m_FishCatalogue, species, &modelId, selected->snapshot.sex == 0,
                                     selected->adult == 0, true)) {
            m_PreviewEntry = species;
            m_PreviewStock = selected;
        }
        if (renderer && renderer->m_pPreviewModel) {
            WCHAR info[512] = {};
            FormatFishInfo(renderer->m_pPreviewModel.get(), selected, info, 512);
            m_DialogControl.SetControlText(m_nDlgTransfer, "IDC_ITEM_INFO", info);
        }
    } else {
        DropPreview();
        m_DialogControl.SetControlText(m_nDlgTransfer, "IDC_ITEM_INFO", u" ");
    }
    m_DialogControl.ShowDialog(m_nDlgTransfer, 0.5f);
    m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
    SetTransferStage(4);
}

// The dialogs are hidden for the message; stage 3 shows them again and rebuilds the lists.
void CAquariumApp::TransferRefuse(UINT textId) {
    m_nViewMode = VIEW_TANK;
    m_DialogControl.HideDialog(m_nDlgTransfer, 0.5f);
    m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
    PlaySoundEffect(SFX_CANCEL);
    ShowMessageBoxFromStrings(62, textId, 1, 0);
    SetTransferStage(3);
}

void CAquariumApp::TransferMove(bool intoTank) {
    TankRecord* tank = m_pCurrentUser->currentTank;
    if (!tank) return;
    RecordList<FishRecord>& source = intoTank ? m_pCurrentUser->storageFish : tank->fish;
    RecordList<FishRecord>& target = intoTank ? tank->fish : m_pCurrentUser->storageFish;
    const char* sourceList = intoTank ? kStorageList : kTankList;
    m_DialogControl.SetControlFocus(m_nDlgTransfer, sourceList, true);
    if (source.empty()) return;

    // The first fish of the row selected in the source's own list.
    std::vector<TransferGroup> groups;
    // The index is needed for the source as it is now. The rows come out in the order of the shown
    // list, because both are made by BuildTransferGroups.
    BuildTransferGroups(source, groups);
    const int32_t row = std::clamp<int32_t>(m_DialogControl.GetControlValue(m_nDlgTransfer, sourceList, false), 1,
                                            static_cast<int32_t>(groups.size()));
    const size_t index = static_cast<size_t>(groups[size_t(row - 1)].first);
    // The raw pointer stays valid through the moves below, which pass on ownership of the record,
    // not its contents.
    FishRecord* fish = source[index].get();

    if (intoTank) {
        if (tank->fish.size() >= kMaxTankFish) {
            TransferRefuse(65);
            return;
        }
        if (!FishFitsTank(tank, FindFishSpecies(fish))) {
            TransferRefuse(100);
            return;
        }
        // The fish is the tank's before the scene takes it, and goes back to its place if it does not.
        target.push_back(std::move(source[index]));
        source.erase(source.begin() + static_cast<std::ptrdiff_t>(index));
        if (!AddFishToScene(fish)) {
            source.insert(source.begin() + static_cast<std::ptrdiff_t>(index), std::move(target.back()));
            target.pop_back();
            TransferRefuse(114);
            return;
        }
        PlaySoundEffect(SFX_ADDFISH);
    } else {
        PlaySoundEffect(SFX_GO);
        if (m_pTankController) {
            // The controller is told while the record is still in the tank's list; engineFishId
            // and speciesId name what to remove and unload.
            m_pTankController->RemoveFish(fish->engineFishId, fish);
            m_pTankController->UnloadModel(fish->speciesId, MODEL_FISH);
        }
        target.push_back(std::move(source[index]));
        source.erase(source.begin() + static_cast<std::ptrdiff_t>(index));
    }
    if (m_PreviewStock == fish) m_PreviewStock = nullptr;
    // When the last row has gone the selection steps up: with three fish of three names and row 3
    // chosen, 2 are left, 2 < 3 and row 2 is selected.
    if (!source.empty() && static_cast<int32_t>(source.size()) < row)
        m_DialogControl.SetControlValue(m_nDlgTransfer, sourceList, row - 1);
    DropPreview();
    SetTransferStage(3);
}

void CAquariumApp::TransferInteract() {
    // TransferItems sets VIEW_TANK on each call, so the transfer view holds only while this stage
    // runs.
    m_nViewMode = VIEW_TRANSFER;
    // The preview was made for the old rectangle, so a moved dialog needs it dropped and loaded
    // again.
    if (UpdatePreviewRect(m_nDlgTransfer, "IDC_IMAGE")) {
        DropPreview();
        SetTransferStage(3);
        return;
    }
    const bool tankInFocus = m_nTransferFocus == 1;
    const char* focusList = tankInFocus ? kTankList : kStorageList;
    const char* otherList = tankInFocus ? kStorageList : kTankList;
    if (m_DialogControl.GetControlValue(m_nDlgTransfer, focusList, false) != m_nTransferRow ||
        m_DialogControl.IsControlFocused(m_nDlgTransfer, otherList)) {
        SetTransferStage(3);
        return;
    }
    if (m_DialogControl.GetControlValue(m_nDlgTransfer, "IDC_MOVE", false) > 0) {
        TransferMove(false);
        return;
    }
    if (m_DialogControl.GetControlValue(m_nDlgTransfer, "IDC_MOVE2", false) > 0) {
        TransferMove(true);
        return;
    }
    if (m_DialogControl.GetControlValue(m_nDlgTransfer, "IDC_CANCEL", false) > 0) {
        PlaySoundEffect(SFX_CANCEL);
        SetTransferStage(5);
        return;
    }
    if (UpdateBackButton(false)) SetTransferStage(5);
}

void CAquariumApp::TransferItems(bool firstTime, bool childReturned) {
    (void)childReturned;
    if (firstTime) {
        m_nTransferStage = 0;
        LogStateFirstTime(&CAquariumApp::TransferItems);
    }
    m_nViewMode = VIEW_TANK;
    if (!m_pCurrentUser) {
        ReturnGameState(0);
        return;
    }
    switch (m_nTransferStage) {
        case 0:
            DropPreview();
            m_DialogControl.SetControlFocus(m_nDlgTransfer, kStorageList, true);
            m_nTransferFocus = 2;
            if (!m_pCurrentUser->firstVisitDone) {
                m_DialogControl.SendDibMessage(m_nDlgHelpSmall, "IDC_IMAGE", EDibMsg_Image_LoadImagePngFromFile,
                                               reinterpret_cast<DIBARG>(u"art//help_opn_05.png"), -1, -1);
                PushGameState(&CAquariumApp::HelpMessageDialog, -1);
            }
            SetTransferStage(3);
            break;
        case 3: TransferBuild(); break;
        case 4: TransferInteract(); break;
        case 5:
            // Set before the question so that it stands as the answer when no question is asked,
            // and stage 6 closes the screen.
            m_nMessageResult = 1;
            if (!m_pCurrentUser->firstVisitDone) ShowMessageBoxFromStrings(128, 129, 2, 0);
            SetTransferStage(6);
            break;
        default:
            // An answer other than 1 returns to stage 4 with the lists as they were, and
            // firstVisitDone stays unset, so the question comes again at the next attempt to
            // leave.
            if (m_nMessageResult == 1) {
                m_pCurrentUser->firstVisitDone = 1;
                m_DialogControl.HideDialog(m_nDlgTransfer, 0.5f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
                ReturnGameState(0);
            } else {
                SetTransferStage(4);
            }
            break;
    }
}
