// PlaceObject: the user arranges the current tank: storage items are dragged onto the floor, placed
// objects picked up and moved or sent back to storage, storage items sold, and the tank's background and
// floor image sets chosen.
#include "AquariumApp.h"

#include <algorithm>
#include <cstdio>

#include "Journal.h"
#include "tank/ContentFiles.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

namespace {

// Stands for "no place yet". PlaceObjectCarry takes a saved x below -1 as such, so a failed drop
// then sends the object to storage and not back to a position.
constexpr float kNoPlace = -100.0f;
constexpr float kCarriedOpacity = 0.99f;
constexpr float kOtherOpacity = 0.5f;
// Applies to plants and objects together, with filters and auto feeders taken off the count. Main
// lights are outside it.
constexpr int32_t kTankObjectLimit = 50;
constexpr const char* kList = "IDC_STORAGE_LIST";

// Appends a row to a "\n"-joined list text (every row but the first after a "\n", so that an empty name
// keeps its row); false, with the text unchanged, when the row does not fit.
bool AppendRow(WCHAR* text, size_t capacity, const WCHAR* row, bool first) {
    // The capacity counts the terminator. With capacity 8 and "abc" in the text, the row "def"
    // needs 3 + 4 + 1 = 8 cells and fits; "defg" needs 9 and is refused before anything is
    // written.
    const size_t used = std::char_traits<char16_t>::length(text);
    const size_t rowLength = std::char_traits<char16_t>::length(row);
    const size_t need = (first ? 0 : 1) + rowLength;
    if (used + need + 1 > capacity) return false;
    size_t at = used;
    if (!first) text[at++] = u'\n';
    std::copy(row, row + rowLength, text + at);
    text[at + rowLength] = 0;
    return true;
}

// Moves a record, found by its pointer, from one list to the end of another.
bool MoveRecord(RecordList<ObjectRecord>& from, RecordList<ObjectRecord>& to, const ObjectRecord* record) {
    // Only the owning pointer changes lists; the record keeps its address, so raw pointers such as
    // m_NewObject stay valid. The two lists must be different ones, because push_back may
    // invalidate the iterator that erase still needs. False means that the record was not in the
    // first list.
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() != record) continue;
        to.push_back(std::move(*it));
        from.erase(it);
        return true;
    }
    return false;
}

}  // namespace

// The new stage runs on the next call of PlaceObject, since that method runs one stage per call.
// Code that follows a stage change in the same call must return or test the stage itself.
void CAquariumApp::SetPlaceObjectStage(int32_t stage) {
    m_nPlaceObjectStage = stage;
    g_Journal.Writef(JL_TRACE, u"(%s) sStage Change: %d", GetGameStateName(&CAquariumApp::PlaceObject), stage);
}

// The sum of the counts taken by the last PlaceObjectBuildList, not of the lists' present sizes.
// It is 0 in the background and floor modes, which is what keeps storage drags and sales out of
// them.
int32_t CAquariumApp::StorageCount() const {
    return m_nPlaceStoragePlants + m_nPlaceStorageObjects + m_nPlaceStorageLights;
}

// Turns a list row, counted from 1, into a record by walking plants, objects and main lights in
// turn. With 2 plants and 3 objects, row 4 becomes 4 - 2 = 2 and gives the second object.
// PlaceObjectBuildList must write its rows in this same order. A row outside the lists gives null,
// for the list as well.
ObjectRecord* CAquariumApp::StorageRow(int32_t row, RecordList<ObjectRecord>** list) {
    if (list) *list = nullptr;
    if (!m_pCurrentUser || row < 1) return nullptr;
    RecordList<ObjectRecord>* lists[3] = {&m_pCurrentUser->storagePlants, &m_pCurrentUser->storageObjects,
                                          &m_pCurrentUser->storageMainLights};
    for (RecordList<ObjectRecord>* l : lists) {
        if (row <= static_cast<int32_t>(l->size())) {
            if (list) *list = l;
            return (*l)[row - 1].get();
        }
        row -= static_cast<int32_t>(l->size());
    }
    return nullptr;
}

int32_t CAquariumApp::CountLightMarkers(const ObjectRecord* object) {
    // An object without a scene instance has no model and so no light markers.
    CBasic3DObject_DX* model = m_pTankController && object
                                   ? m_pTankController->GetBasicModelOfInstance(object->instanceId)
                                   : nullptr;
    // A missing controller, model or marker set counts as 0 markers, so such an object uses up
    // nothing in ApplyMainLightPowerRule.
    return model && model->m_pMarkers ? static_cast<int32_t>(model->m_pMarkers->lights.size()) : 0;
}

// Gives the tank's basic objects a budget of one light marker, used up in list order by those that
// are switched on. With marker counts 1, 1 and 0, all on, the budget goes 1, 0, -1: the first
// stays on, the second goes off, and so does the third, because a negative budget switches off
// whatever follows. The order of tank->objects therefore decides which light survives.
void CAquariumApp::ApplyMainLightPowerRule(TankRecord* tank) {
    if (!tank) return;
    int32_t budget = 1;
    for (auto& object : tank->objects) {
        if (object->category != MODEL_BASIC) continue;
        const int32_t markers = CountLightMarkers(object.get());
        // The markers of an object that is then switched off are not given back. A first object
        // with 2 markers leaves -1, and a later one with 1 marker goes off too.
        if (markers > 0 && object->switchedOn) budget -= markers;
        if (budget < 0 && object->switchedOn) {
            object->switchedOn = 0;
            if (m_pTankController) m_pTankController->MoveObject(object->instanceId, object.get());
        }
    }
}

// Clearing m_PreviewEntry matters as much as releasing the model: PlaceObjectInteract loads a
// preview only when the entry differs from it, so the same row is loaded again after this.
void CAquariumApp::DropPreview() {
    m_PreviewEntry = nullptr;
    m_PreviewStock = nullptr;
    if (m_pTankController && m_pTankController->m_pRenderer) m_pTankController->m_pRenderer->ReleasePreview();
}

// m_NewObject alone does not mean carrying, as PlaceObjectPoint also sets it for an object under
// the mouse; m_bPlaceNewObject has to be set with it.
bool CAquariumApp::IsCarryingFirstMainLight() {
    TankRecord* tank = m_pCurrentUser ? m_pCurrentUser->currentTank : nullptr;
    return m_bPlaceNewObject && m_NewObject && tank && !tank->mainLights.empty() &&
           tank->mainLights.front().get() == m_NewObject;
}

// Runs one stage per call. Stages 0 to 2 set up, choose the list mode and fill the list; stage 3
// is the working stage. From there a drop, a take-out or a new mode goes back to 2, a new backdrop
// goes through 4, a sale through 5, and Back through 6 to 7, which leaves or returns to 3.
void CAquariumApp::PlaceObject(bool firstTime, bool childReturned) {
    (void)childReturned;
    if (firstTime) {
        m_nPlaceObjectStage = 0;
        g_Journal.Writef(JL_TRACE, u"(%s) First Time", GetGameStateName(&CAquariumApp::PlaceObject));
    }
    TankRecord* tank = m_pCurrentUser ? m_pCurrentUser->currentTank : nullptr;
    // The stage methods use the tank, the controller and the renderer without testing them, so
    // this check has to come before the switch on each call.
    if (!tank || !m_pTankController || !m_pTankController->m_pRenderer) {
        // Nothing to arrange without a current tank.
        m_bPlaceNewObject = false;
        m_NewObject = nullptr;
        ReturnGameState(0);
        return;
    }
    switch (m_nPlaceObjectStage) {
        case 0: PlaceObjectSetUp(); break;
        case 1: PlaceObjectChooseMode(); break;
        case 2: PlaceObjectBuildList(); break;
        case 3: PlaceObjectInteract(); break;
        case 4: PlaceObjectLoadSet(); break;
        case 5: PlaceObjectSellAnswer(); break;
        case 6: PlaceObjectFinish(); break;
        // Stage 7, set by PlaceObjectFinish, ends up here.
        default: PlaceObjectLeave(); break;
    }
}

void CAquariumApp::PlaceObjectSetUp() {
    // Kept until PlaceObjectBuildList has shown its message box for it.
    m_nPlaceArgument = m_nGameStateParam;
    BuildTankScene(false);
    CTankRenderer* renderer = m_pTankController->m_pRenderer.get();
    m_fPlaceSavedPos[0] = m_fPlaceSavedPos[1] = m_fPlaceSavedPos[2] = kNoPlace;
    // Carrying never starts without a record.
    if (m_bPlaceNewObject && !m_NewObject) m_bPlaceNewObject = false;
    // The screen can open with an object already in hand. It has no earlier place, so both its own
    // position and the saved one are kNoPlace until PlaceObjectCarry finds a point under the
    // mouse.
    if (m_bPlaceNewObject) {
        renderer->SetSelection(m_NewObject->instanceId, m_NewObject->category);
        m_NewObject->x = m_NewObject->y = m_NewObject->z = kNoPlace;
        m_NewObject->opacity = kCarriedOpacity;
        m_pTankController->MoveObject(m_NewObject->instanceId, m_NewObject);
    }
    ResetCameraRequest();
    renderer->ComputeTankGeometry(1);
    SetPlaceObjectStage(1);
}

void CAquariumApp::PlaceObjectChooseMode() {
    // List mode 1 shows the storage, 2 the backgrounds and 3 the floors. A tank with nothing in it
    // starts with the backgrounds. A main light being carried is already in tank->mainLights, so
    // that tank counts as filled and starts with the storage.
    TankRecord* tank = m_pCurrentUser->currentTank;
    const bool empty = tank->plants.empty() && tank->objects.empty() && tank->mainLights.empty();
    m_nPlaceListMode = empty ? 2 : 1;
    // The radio buttons must agree with m_nPlaceListMode, because PlaceObjectInteract reads the
    // mode back from them and would otherwise switch it at once.
    m_DialogControl.SetControlValue(m_nDlgPlacement, "IDC_RADIO1", empty ? 0 : 1);
    m_DialogControl.SetControlValue(m_nDlgPlacement, "IDC_RADIO2", empty ? 1 : 0);
    m_DialogControl.SetControlValue(m_nDlgPlacement, "IDC_RADIO3", 0);
    m_nViewMode = IsCarryingFirstMainLight() ? VIEW_PLACE_LIGHT : VIEW_PLACE;
    if (!m_pCurrentUser->firstVisitDone) {
        m_DialogControl.SendDibMessage(m_nDlgHelpSmall, "IDC_IMAGE", EDibMsg_Image_LoadImagePngFromFile,
                                       reinterpret_cast<DIBARG>(u"art//help_opn_04.png"), -1, -1);
        PushGameState(&CAquariumApp::HelpMessageDialog, -1);
    }
    PushGameState(&CAquariumApp::FadeIn, -1);
    SetPlaceObjectStage(2);
}

// Runs again after each drop, take-out, sale and mode change, so it starts from zero counts and an
// empty text. A mode other than storage leaves the counts at zero.
void CAquariumApp::PlaceObjectBuildList() {
    TankRecord* tank = m_pCurrentUser->currentTank;
    m_nPlaceStoragePlants = m_nPlaceStorageObjects = m_nPlaceStorageLights = 0;
    m_nPlaceEquipment = 0;
    m_szListText[0] = 0;
    constexpr size_t cap = sizeof m_szListText / sizeof m_szListText[0];

    if (m_nPlaceListMode == 1) {
        // Rows beyond the text's room are left out, from the first that does not fit on.
        bool first = true, fits = true;
        for (RecordList<ObjectRecord>* list :
             {&m_pCurrentUser->storagePlants, &m_pCurrentUser->storageObjects, &m_pCurrentUser->storageMainLights})
            for (auto& r : *list) {
                // Once one row has failed, fits stops later and shorter names from being added.
                // Otherwise a row number on screen would no longer match the record that
                // StorageRow finds for it.
                fits = fits && AppendRow(m_szListText, cap, r->name, first);
                first = false;
            }
        m_nPlaceStoragePlants = static_cast<int32_t>(m_pCurrentUser->storagePlants.size());
        m_nPlaceStorageObjects = static_cast<int32_t>(m_pCurrentUser->storageObjects.size());
        m_nPlaceStorageLights = static_cast<int32_t>(m_pCurrentUser->storageMainLights.size());
        const int32_t rows = StorageCount();
        // An empty storage shows a text in place of rows. StorageCount() stays 0, so that line is
        // not treated as an item.
        if (rows == 0) LoadLanguageString(12, m_szListText);
        m_DialogControl.SetControlText(m_nDlgPlacement, kList, m_szListText);
        // A take-out or a sale can leave the selection past the end: with row 5 of 5 selected and
        // one item gone, the selection moves to row 4.
        if (rows > 0 && m_DialogControl.GetControlValue(m_nDlgPlacement, kList, false) > rows)
            m_DialogControl.SetControlValue(m_nDlgPlacement, kList, rows);
        // The rest of the tank turns translucent.
        for (auto& object : tank->objects) {
            // Filters and auto feeders keep their opacity. They are counted here so that
            // PlaceObjectTakeOut can leave them out of the object limit.
            if (object->category == MODEL_FILTER || object->category == MODEL_AUTOFEEDER) {
                ++m_nPlaceEquipment;
                continue;
            }
            // An object being carried is in this list too and is dimmed with the rest;
            // PlaceObjectCarry gives it kCarriedOpacity again at its next hit.
            object->opacity = kOtherOpacity;
            m_pTankController->MoveObject(object->instanceId, object.get());
        }
        for (auto& plant : tank->plants) {
            plant->opacity = kOtherOpacity;
            m_pTankController->MoveObject(plant->instanceId, plant.get());
        }
    } else {
        const bool floor = m_nPlaceListMode == 3;
        const CatalogueList& sets = floor ? m_FloorCatalogue : m_BackgroundCatalogue;
        bool first = true, fits = true;
        for (auto& entry : sets) {
            fits = fits && AppendRow(m_szListText, cap, entry->name, first);
            first = false;
        }
        m_DialogControl.SetControlText(m_nDlgPlacement, kList, m_szListText);
        // Selecting the set that the tank already has keeps PlaceObjectInteract from seeing a
        // changed row and loading it again.
        m_DialogControl.SetControlValue(m_nDlgPlacement, kList, floor ? tank->floorNo : tank->backgroundNo);
    }

    if (!(m_nPlaceListMode == 1 && IsCarryingFirstMainLight())) {
        m_DialogControl.ShowDialog(m_nDlgPlacement, 0.5f);
        m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
    }
    // Off until PlaceObjectPoint has found that the selected row can be sold.
    m_DialogControl.EnableControl(m_nDlgPlacement, "IDC_DELETE", false);
    // The argument is cleared with the message, since this stage runs many times during one visit.
    if (m_nPlaceArgument != 0) {
        ShowMessageBoxFromStrings(84, 83, 1, 0);
        m_nPlaceArgument = 0;
    }
    SetPlaceObjectStage(3);
}

void CAquariumApp::PlaceObjectInteract() {
    TankRecord* tank = m_pCurrentUser->currentTank;
    CTankRenderer* renderer = m_pTankController->m_pRenderer.get();

    // The preview rectangle: a change drops the preview.
    int32_t dx = 0, dy = 0, cx = 0, cy = 0, cw = 0, ch = 0;
    // The control's position is relative to its dialog, so the two are added. A dialog at (100,
    // 50) with the image at (10, 20) and a size of 64 by 48 gives the rectangle 110, 70, 174, 118.
    m_DialogControl.GetDialogPos(m_nDlgPlacement, &dx, &dy);
    m_DialogControl.GetControlPos(m_nDlgPlacement, "IDC_IMAGE", &cx, &cy);
    m_DialogControl.GetControlSize(m_nDlgPlacement, "IDC_IMAGE", &cw, &ch);
    m_rcPreview = {dx + cx, dy + cy, dx + cx + cw, dy + cy + ch};
    // A loaded preview was made for the old rectangle. Dropping it also clears m_PreviewEntry, so
    // the storage part below loads the model again for the new one.
    if (m_rcPreview.left != m_rcPreviewLast.left || m_rcPreview.top != m_rcPreviewLast.top ||
        m_rcPreview.right != m_rcPreviewLast.right || m_rcPreview.bottom != m_rcPreviewLast.bottom)
        DropPreview();
    m_rcPreviewLast = m_rcPreview;

    if (m_bPlaceNewObject && !m_NewObject) m_bPlaceNewObject = false;
    const int32_t storage = StorageCount();
    if (IsCarryingFirstMainLight())
        m_nViewMode = VIEW_PLACE_LIGHT;
    else if (m_nPlaceListMode == 1 && storage > 0)
        m_nViewMode = VIEW_PLACE_SELECTED;
    else
        m_nViewMode = VIEW_PLACE;

    // Set before the two branches below, so that their picks use the present mouse position.
    renderer->SetPickRay(m_Mouse.x, m_Mouse.y);

    if (m_bPlaceNewObject)
        PlaceObjectCarry();
    else
        PlaceObjectPoint();
    // A drop or a take-out has changed the lists and asked for a rebuild. The storage count read
    // above and the row on screen no longer fit them, so the rest of this pass is skipped.
    if (m_nPlaceObjectStage != 3) return;

    const int32_t row = m_DialogControl.GetControlValue(m_nDlgPlacement, kList, false);
    if (m_nPlaceListMode == 2 || m_nPlaceListMode == 3) {
        const bool floor = m_nPlaceListMode == 3;
        const int32_t current = floor ? tank->floorNo : tank->backgroundNo;
        // The loading dialog goes up now and the files are read in stage 4, on the next call. A
        // row without a set behind it is ignored.
        if (row != current && FindFloorOrBackground(floor, row)) {
            m_DialogControl.ShowDialog(m_nDlgLoadingSmall, 0.0f);
            SetPlaceObjectStage(4);
            return;
        }
    }

    if (m_nPlaceListMode == 1 && storage > 0 && !m_bPlaceNewObject) {
        RecordList<ObjectRecord>* list = nullptr;
        ObjectRecord* record = StorageRow(row, &list);
        CatalogueEntry* entry = record ? FindObjectDefinition(record) : nullptr;
        // Comparing entries keeps the model file from being read on every pass; only a new
        // selection or a dropped preview leads to a load.
        if (entry && entry != m_PreviewEntry) {
            ChangeToEXEPath();
            if (FILE* file = _wfopen(entry->path, u"rb")) {
                m_pTankController->LoadPreviewModel(file, entry->kind, &m_rcPreview);
                fclose(file);
            }
            // Set even when the file did not open, so that a missing model is tried once and not
            // on each pass.
            m_PreviewEntry = entry;
        }
        // While the question is open, m_NewObject names the record to sell and m_pPlaceRowList the
        // list that owns it. m_bPlaceNewObject stays false, so nothing is being carried.
        if (record && m_DialogControl.GetControlValue(m_nDlgPlacement, "IDC_DELETE", false) == 1) {
            m_pPlaceRowList = list;
            m_NewObject = record;
            LoadLanguageString(111, m_szMessageTitle);
            WCHAR format[512] = {};
            LoadLanguageString(112, format);
            // An object missing from the catalogues sells for nothing.
            const int32_t half = entry ? entry->price / 2 : 0;
            win32::FormatW(m_szMessageText, 512, format, static_cast<const WCHAR*>(record->name), half);
            ShowMessageBox(m_szMessageTitle, m_szMessageText, 2, 0);
            SetPlaceObjectStage(5);
            return;
        }
    } else if (m_nPlaceListMode == 1 && storage == 0) {
        // With no storage rows there is no selected item that a preview could show.
        DropPreview();
    }

    // Radio buttons: the checked one names the list mode.
    int32_t mode = m_nPlaceListMode;
    // The first checked button wins; with none checked the mode stays as it is.
    if (m_DialogControl.GetControlValue(m_nDlgPlacement, "IDC_RADIO1", false) == 1)
        mode = 1;
    else if (m_DialogControl.GetControlValue(m_nDlgPlacement, "IDC_RADIO2", false) == 1)
        mode = 2;
    else if (m_DialogControl.GetControlValue(m_nDlgPlacement, "IDC_RADIO3", false) == 1)
        mode = 3;
    // The new mode needs its own rows and counts, so the list stage runs before any row is read
    // again.
    if (mode != m_nPlaceListMode) {
        m_nPlaceListMode = mode;
        SetPlaceObjectStage(2);
        return;
    }

    // Back is not even asked for while an object is carried or a list row is dragged, so the
    // screen cannot close with an object in hand.
    if (!m_bPlaceNewObject && !m_bPlaceDrag && UpdateBackButton(true)) SetPlaceObjectStage(6);
}

// Takes the record out of the scene first, while its instanceId still names the instance, and then
// hands it to the storage list for its category. Anything that is neither a plant nor a main light
// goes to the stored objects. The caller has to clear m_bPlaceNewObject, because m_NewObject is
// null afterwards.
void CAquariumApp::SendCarriedToStorage(ObjectRecord* record) {
    TankRecord* tank = m_pCurrentUser->currentTank;
    m_pTankController->RemoveObject(record->instanceId, record->category, record);
    m_pTankController->UnloadModel(record->catalogueId, record->category);
    if (record->category == MODEL_PLANT)
        MoveRecord(tank->plants, m_pCurrentUser->storagePlants, record);
    else if (record->category == MODEL_MAIN_LIGHT)
        MoveRecord(tank->mainLights, m_pCurrentUser->storageMainLights, record);
    else
        MoveRecord(tank->objects, m_pCurrentUser->storageObjects, record);
    m_NewObject = nullptr;
}

// Moves the carried object under the mouse on each pass and settles its fate when the button is
// released. The record is already in one of the tank's lists, so a good drop needs no further
// move; only a drop to storage changes lists.
void CAquariumApp::PlaceObjectCarry() {
    CTankRenderer* renderer = m_pTankController->m_pRenderer.get();
    ObjectRecord* record = m_NewObject;
    // The sale and the other list modes are closed while an object is in hand; PlaceObjectPoint
    // opens them again.
    m_DialogControl.EnableControl(m_nDlgPlacement, "IDC_DELETE", false);
    m_DialogControl.EnableControl(m_nDlgPlacement, "IDC_RADIO2", false);
    m_DialogControl.EnableControl(m_nDlgPlacement, "IDC_RADIO3", false);
    SetAppCursor(m_hCarryCursor);
    m_bPlaceDrag = false;

    D3DXVECTOR3 point{0, 0, 0};
    // Without a hit the object stays at its last point, and a release then counts as a miss.
    const bool hit = renderer->PickPlacementPoint(&point, 1);
    bool overlap = false;
    if (hit) {
        record->x = point.x;
        record->y = point.y;
        record->z = point.z;
        record->opacity = kCarriedOpacity;
        m_pTankController->MoveObject(record->instanceId, record);
        // The test names the object by its instance, so it has to follow MoveObject; otherwise it
        // would judge the previous position.
        overlap = renderer->TestPlacement(record->instanceId, record->category);
    }
    if (!m_Mouse.released[0]) return;

    PlaySoundEffect(SFX_LAYOUT_DROP);
    const bool overDialog = IsMouseOverDialog(m_nDlgPlacement, false);
    // Testing x is enough, as the three values are saved or reset together. A saved x of 0.4 is a
    // place to go back to, while -100 is not.
    const bool savedValid = m_fPlaceSavedPos[0] >= -1.0f;
    bool toStorage = false;
    bool back = false;
    if (hit && !overDialog) {
        // On the floor and free of overlap, neither flag is set and the object stays where it is.
        // With an overlap it goes back to its saved place, or to storage if it came from there.
        if (overlap) {
            back = savedValid;
            toStorage = !savedValid;
        }
    } else {
        renderer->m_nPlacementState = 2;
        // A drop on the dialog means storage even when a saved place exists. A drop that misses
        // both dialog and floor goes back if it can.
        toStorage = overDialog || !savedValid;
        back = !toStorage;
    }
    if (back) {
        record->x = m_fPlaceSavedPos[0];
        record->y = m_fPlaceSavedPos[1];
        record->z = m_fPlaceSavedPos[2];
        m_pTankController->MoveObject(record->instanceId, record);
    }
    if (toStorage) SendCarriedToStorage(record);
    m_bPlaceNewObject = false;
    // The release is used up here, so that later code does not take it for another click.
    m_Mouse.released[0] = 0;
    // The storage may have gained a row and the opacities need setting again, so the list stage
    // runs next.
    SetPlaceObjectStage(2);
}

// Handles the mouse while nothing is carried: it marks the object under the pointer, starts a
// carry on a press and follows a drag out of the storage list. The checks on the drag flag keep a
// dragged row from also picking up an object in the tank.
void CAquariumApp::PlaceObjectPoint() {
    CTankRenderer* renderer = m_pTankController->m_pRenderer.get();
    const int32_t storage = StorageCount();
    const bool overDialog = IsMouseOverDialog(m_nDlgPlacement, false);
    // PlaceObjectCarry turned these off; without this they would stay off after the first drop.
    m_DialogControl.EnableControl(m_nDlgPlacement, "IDC_RADIO2", true);
    m_DialogControl.EnableControl(m_nDlgPlacement, "IDC_RADIO3", true);
    if (m_nPlaceListMode == 1) {
        const int32_t row = m_DialogControl.GetControlValue(m_nDlgPlacement, kList, false);
        ObjectRecord* selected = StorageRow(row, nullptr);
        // An item missing from the catalogues cannot be sold.
        m_DialogControl.EnableControl(m_nDlgPlacement, "IDC_DELETE",
                                      storage > 0 && selected && FindObjectDefinition(selected));
        const bool overList = IsMouseOverControl(m_nDlgPlacement, kList, false, false);
        if (m_bPlaceDrag)
            SetAppCursor(m_hCarryCursor);
        else if (!overDialog || (overList && storage > 0))
            SetAppCursor(m_hPointCursor);
        else
            SetAppCursor(nullptr);
    } else {
        m_DialogControl.EnableControl(m_nDlgPlacement, "IDC_DELETE", false);
    }

    D3DXVECTOR3 floorPoint{0, 0, 0};
    const bool overFloor = renderer->PickFloor(&floorPoint, 1);
    // A drag starts only from the storage list.
    if (m_nPlaceListMode == 1 && m_Mouse.pressed[0] && storage > 0 &&
        IsMouseOverControl(m_nDlgPlacement, kList, false, false))
        m_bPlaceDrag = true;

    // The dragged row becomes an object in the tank only once the mouse is over the floor and
    // clear of the dialog.
    if (overFloor && !overDialog && m_bPlaceDrag && storage > 0) {
        PlaceObjectTakeOut();
    } else if (overFloor && !overDialog && !m_bPlaceDrag) {
        int32_t id = -1, category = MODEL_BASIC;
        if (renderer->FindNearestObject(floorPoint, &id, &category)) {
            // The object under the mouse is kept in m_NewObject even without a press. The lookup
            // can give null, which is why the press below tests it.
            m_NewObject = m_pCurrentUser->FindTankObjectByHandle(category, id);
            renderer->SetSelection(id, category);
            // Carrying never starts without a record.
            if (m_Mouse.pressed[0] && m_NewObject) {
                // Saved before the carry begins, since PlaceObjectCarry overwrites the record's
                // position at its first hit. This is the place a failed drop returns to.
                m_fPlaceSavedPos[0] = m_NewObject->x;
                m_fPlaceSavedPos[1] = m_NewObject->y;
                m_fPlaceSavedPos[2] = m_NewObject->z;
                PlaySoundEffect(SFX_LAYOUT_HUNG);
                // From the next pass on, PlaceObjectInteract calls PlaceObjectCarry in place of
                // this method.
                m_bPlaceNewObject = true;
            }
        } else {
            m_NewObject = nullptr;
            renderer->SetSelection(-1, MODEL_BASIC);
        }
    } else if (!m_Mouse.held[0]) {
        // Reached over the dialog or off the floor: letting the button go there ends the drag with
        // the item still in storage.
        m_bPlaceDrag = false;
    }
}

// Moves the selected record from storage into the tank and starts carrying it. The limit is
// checked before any list changes, so a refusal leaves both the storage and the tank as they were.
void CAquariumApp::PlaceObjectTakeOut() {
    TankRecord* tank = m_pCurrentUser->currentTank;
    CTankRenderer* renderer = m_pTankController->m_pRenderer.get();
    RecordList<ObjectRecord>* list = nullptr;
    ObjectRecord* record = StorageRow(m_DialogControl.GetControlValue(m_nDlgPlacement, kList, false), &list);
    if (!record) {
        m_bPlaceDrag = false;
        return;
    }
    m_pPlaceRowList = list;
    const bool light = list == &m_pCurrentUser->storageMainLights;
    if (!light) {
        // With 20 plants and 34 objects, 4 of them filters or auto feeders, the count is 50 and
        // the next item is refused. The equipment count comes from the last PlaceObjectBuildList
        // in storage mode.
        const int32_t placed = static_cast<int32_t>(tank->plants.size() + tank->objects.size()) - m_nPlaceEquipment;
        if (placed >= kTankObjectLimit) {
            m_bPlaceDrag = false;
            PlaySoundEffect(SFX_CANCEL);
            ShowMessageBoxFromStrings(62, list == &m_pCurrentUser->storagePlants ? 67 : 66, 1, 0);
            return;
        }
    }
    if (light) {
        // A main light replaces the tank's one; the light is off while it is placed.
        tank->condition.lightOn = 0;
        renderer->m_bLightOn = 0;
        renderer->m_nLightColour = tank->condition.lightColor;
        // The tank's old lights go to the end of the same storage list that still holds the new
        // one. The list may move its pointers as it grows, but the records stay put, so record can
        // still be found below.
        while (!tank->mainLights.empty()) {
            m_pCurrentUser->storageMainLights.push_back(std::move(tank->mainLights.front()));
            tank->mainLights.erase(tank->mainLights.begin());
        }
        MoveRecord(m_pCurrentUser->storageMainLights, tank->mainLights, record);
    } else if (list == &m_pCurrentUser->storagePlants) {
        MoveRecord(*list, tank->plants, record);
    } else {
        MoveRecord(*list, tank->objects, record);
    }
    m_NewObject = record;
    if (light) {
        record->switchedOn = 1;
        ApplyMainLightPowerRule(tank);
    } else {
        record->switchedOn = 0;
    }
    // The object joins the scene before SetSelection names it by its instance.
    AddObjectToScene(record);
    renderer->SetSelection(record->instanceId, record->category);
    // Fresh from storage, the object has no place in the tank to return to, so a failed drop puts
    // it back into storage.
    m_fPlaceSavedPos[0] = m_fPlaceSavedPos[1] = m_fPlaceSavedPos[2] = kNoPlace;
    PlaySoundEffect(SFX_LAYOUT_HUNG);
    m_bPlaceNewObject = true;
    m_bPlaceDrag = false;
    // One storage row has gone, so the rows and counts are rebuilt before the carry goes on.
    SetPlaceObjectStage(2);
}

// Loads the set picked in the list and then returns to the working stage whatever the outcome. The
// loading dialog is hidden on each path, including those where no set or file is found.
void CAquariumApp::PlaceObjectLoadSet() {
    TankRecord* tank = m_pCurrentUser->currentTank;
    const int32_t row = m_DialogControl.GetControlValue(m_nDlgPlacement, kList, false);
    const bool floor = m_nPlaceListMode == 3;
    if (CatalogueEntry* set = FindFloorOrBackground(floor, row)) {
        ChangeToEXEPath();
        if (FILE* file = _wfopen(set->path, u"rb")) {
            // The tank takes over the new number only after a successful load, so a file that
            // fails does not change the record of what the tank shows.
            if (m_pTankController->LoadBackdrop(file, floor ? 0 : 1, false)) {
                if (floor)
                    tank->floorNo = row;
                else
                    tank->backgroundNo = row;
            }
            fclose(file);
        }
        if (!floor) {
            // The companion part: the same path with "_r.bckx" for its last five characters.
            WCHAR companion[80] = {};
            // For "bg1.bckx", with 8 characters, the first 3 are kept and "_r.bckx" is added,
            // which gives "bg1_r.bckx". The 8 cells copied from the suffix are its 7 characters
            // and the terminator.
            const size_t length = std::char_traits<char16_t>::length(set->path);
            if (length >= 5) {
                std::copy(set->path, set->path + (length - 5), companion);
                const WCHAR suffix[] = u"_r.bckx";
                std::copy(suffix, suffix + 8, companion + (length - 5));
                // The companion is optional: if it does not open, the background is used without
                // it.
                if (FILE* file = _wfopen(companion, u"rb")) {
                    m_pTankController->LoadBackdrop(file, 2, false);
                    fclose(file);
                }
            }
        }
    }
    m_DialogControl.HideDialog(m_nDlgLoadingSmall, 0.0f);
    SetPlaceObjectStage(3);
}

void CAquariumApp::PlaceObjectSellAnswer() {
    // A result of 1 means that the sale was confirmed. Any other answer leaves the storage alone
    // and goes back to stage 3, where the list on screen is still right.
    if (m_nMessageResult == 1 && m_pPlaceRowList) {
        PlaySoundEffect(SFX_MEDAL);
        RecordList<ObjectRecord>& list = *m_pPlaceRowList;
        // A record that is no longer in its list is not deleted twice.
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.get() == m_NewObject; });
        // The search compares addresses only. Erasing the entry gives up the record, so
        // m_NewObject is cleared straight after it.
        if (it != list.end()) list.erase(it);
        m_NewObject = nullptr;
        m_pPlaceRowList = nullptr;
        SetPlaceObjectStage(2);
        return;
    }
    m_NewObject = nullptr;
    m_pPlaceRowList = nullptr;
    SetPlaceObjectStage(3);
}

void CAquariumApp::PlaceObjectFinish() {
    // Set in advance, because PlaceObjectLeave goes by this result: when no question is asked, it
    // reads 1 and leaves.
    m_nMessageResult = 1;
    if (!m_pCurrentUser->firstVisitDone) ShowMessageBoxFromStrings(126, 127, 2, 0);
    SetPlaceObjectStage(7);
}

void CAquariumApp::PlaceObjectLeave() {
    // The question was answered with something other than 1, so arranging goes on with the dialogs
    // and opacities as they are.
    if (m_nMessageResult != 1) {
        SetPlaceObjectStage(3);
        return;
    }
    TankRecord* tank = m_pCurrentUser->currentTank;
    DropPreview();
    // Undoes the dimming that PlaceObjectBuildList wrote into the records themselves, which would
    // otherwise outlast this screen.
    for (auto& object : tank->objects) object->opacity = 1.0f;
    for (auto& plant : tank->plants) plant->opacity = 1.0f;
    m_DialogControl.HideDialog(m_nDlgPlacement, 0.5f);
    m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
    // The return comes before the push; the other way round, the fade would be the state that is
    // popped.
    ReturnGameState(0);
    PushGameState(&CAquariumApp::FadeOut, -1);
}
