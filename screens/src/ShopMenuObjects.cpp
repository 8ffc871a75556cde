// The shop's object departments (tanks, arrangement, basic decorations, tools): a catalogue list with a
// 3D preview, a name for a tank or a yes/no question, and the purchase into the tank or storage; a new
// object is handed to the placement screen.
#include <algorithm>
#include <cstdio>

#include "AquariumApp.h"
#include "tank/ModelCategory.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

namespace {

// Upper limit for the tank name box; stage 1 of ShopMenuObjects sends it to IDC_EDIT1 before the
// player can type.
constexpr int32_t kTankNameChars = 9;
constexpr int32_t kObjectNameChars = 12;
// Plants and objects of a tank count together against this limit, so 30 plants and 20 objects fill
// it. Main lights sit in a list of their own and are not counted.
constexpr size_t kTankObjectLimit = 50;
// Distance between the catalogue ids of a filter or timer and its tank variants: device 12 for a
// tank with catalogue id 3 is entry 12 + 1000 * 3 = 3012. Devices meant for the shop list must
// therefore keep ids of 1000 or below.
constexpr int32_t kVariantStep = 1000;

enum { kDeptTanks = 1, kDeptArrangement = 5, kDeptBasic = 6, kDeptTools = 7 };
enum { kEquipFilter = 1, kEquipTimer = 2, kEquipAirStone = 3, kEquipMainLight = 6 };

// Copies at most kObjectNameChars characters, so a longer catalogue name is cut to 12 and the
// terminator still fits well inside the 64. A null name gives an empty string.
void CutName(const WCHAR* name, WCHAR (&out)[64]) {
    int32_t i = 0;
    for (; name && i < kObjectNameChars && name[i]; ++i) out[i] = name[i];
    out[i] = 0;
}

// Removes the first record of a category from a list; true when one was there.
bool RemoveFirstOfCategory(RecordList<ObjectRecord>& list, int32_t category) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->category == category) {
            // The erase invalidates the iterator, so the loop must end here; a second record of
            // the same category would stay in the list.
            list.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

// Stage 0 builds the list text with this test and stage 1 counts through the same catalogue with
// it to turn a row back into an entry. Both must use the same test in the same order, or the row
// would select a different item from the one shown.
bool CAquariumApp::ShopListsEntry(int32_t department, const CatalogueEntry& e) {
    if (e.kind < 1 || e.kind > 3) return false;
    switch (department) {
        case kDeptTanks:
        case kDeptArrangement: return true;
        case kDeptBasic: return e.equipmentType == 0;
        default:
            if (e.equipmentType == 0) return false;
            // Filters and timers are listed once, as the plain device; BuyShopObject swaps in the
            // variant for the current tank later. Other equipment is listed whatever its id.
            return !((e.equipmentType == kEquipFilter || e.equipmentType == kEquipTimer) && e.id > kVariantStep);
    }
}

// Runs from stage 4 after the name dialog was confirmed. The new tank becomes the current one at
// once, so the placement screen and later purchases work on it.
void CAquariumApp::BuyShopTank(CatalogueEntry* entry) {
    UserRecord* user = m_pCurrentUser;
    auto tank = std::make_unique<TankRecord>();
    // A new id past every tank of the user, so that none of them is shadowed.
    int32_t id = 0;
    // Starting from 0 gives the first tank id 1; with ids 1 and 4 the new one gets 5, so the gap
    // is not reused.
    for (const auto& t : user->tanks) id = std::max(id, t->id);
    tank->id = id + 1;
    tank->catalogueId = entry->id;
    tank->kind = 5;
    const WCHAR* typed = m_DialogControl.GetControlText(m_nDlgTankPurchase, "IDC_EDIT1");
    // The typed name goes in as an argument, not as the format, so a percent sign in it stays
    // plain text. A missing control text becomes an empty name.
    win32::FormatW(tank->name, 64, u"%s", typed ? typed : u"");
    tank->bought = user->clock;
    tank->ageDays = tank->ageHours = tank->ageMinutes = 0;
    tank->backgroundNo = 1;
    tank->floorNo = 1;
    tank->condition.waterQuality = 100;
    tank->condition.clock = 0;
    tank->condition.lightOn = 1;
    tank->condition.lightColor = 0;
    tank->condition.filterOn = tank->condition.timersOn = tank->condition.bubblesOn = 1;
    user->currentTankId = tank->id;
    // The raw pointer is taken before the move below empties the local one. It stays valid because
    // the move hands over ownership and leaves the record where it is.
    user->currentTank = tank.get();
    user->tanks.push_back(std::move(tank));
    m_bSceneDirty = true;
    m_DialogControl.HideDialog(m_nDlgImage, 0.0f);
    m_bPlaceNewObject = false;
    // Parameter 1 goes with a new tank, while BuyShopObject pushes the same screen with 0 for an
    // object. m_bPlaceNewObject is cleared first because no object record is waiting to be placed.
    PushGameState(&CAquariumApp::PlaceObject, 1);
}

// Fills one new record and moves it into exactly one list, in the tank or in storage. The branches
// differ in category, in the target list and in whether the placement screen follows. Stage 1 has
// already decided through m_bShopObjectsToStorage whether the tank can take the object.
void CAquariumApp::BuyShopObject(CatalogueEntry* entry) {
    UserRecord* user = m_pCurrentUser;
    TankRecord* tank = user->currentTank;
    // Without a tank everything goes to storage, whatever the flag says.
    const bool toStorage = m_bShopObjectsToStorage || !tank;
    const bool live = IsTankSceneLive();
    CTankController* tc = m_pTankController.get();
    auto record = std::make_unique<ObjectRecord>();
    // Kept because record is empty once it has been moved into a list, while the scene and the
    // placement screen still need the object.
    ObjectRecord* object = record.get();
    object->scale = 1.0f;
    object->opacity = 1.0f;

    // Hands a record that went into the tank to the placement screen.
    auto place = [&](ObjectRecord* placed) {
        m_NewObject = placed;
        m_bPlaceNewObject = true;
        if (live) AddObjectToScene(placed);
        m_DialogControl.HideDialog(m_nDlgImage, 0.0f);
        PushGameState(&CAquariumApp::PlaceObject, 0);
    };
    // Storage ends the purchase without a placement screen. For the tank, the record must be in
    // its list before place() hands out the pointer, since the list owns it from then on.
    auto intoTankOrStorage = [&](RecordList<ObjectRecord>& storage, RecordList<ObjectRecord>& tankList) {
        if (toStorage) {
            storage.push_back(std::move(record));
            return;
        }
        tankList.push_back(std::move(record));
        place(object);
    };

    if (entry->kind == MODEL_PLANT) {
        CutName(entry->name, object->name);
        object->catalogueId = entry->id;
        object->category = MODEL_PLANT;
        // The second list is a stand-by when there is no tank: toStorage is then true and it is
        // not touched, but the expression must not read through a null tank.
        intoTankOrStorage(user->storagePlants, tank ? tank->plants : user->storagePlants);
        return;
    }
    if (m_nShopDepartment != kDeptTools) {
        CutName(entry->name, object->name);
        object->catalogueId = entry->id;
        object->category = MODEL_BASIC;
        object->switchedOn = 0;
        intoTankOrStorage(user->storageObjects, tank ? tank->objects : user->storageObjects);
        return;
    }

    // Tools. A filter or timer device is delivered in the variant made for the tank; without one the
    // listed device itself.
    if (tank && (entry->equipmentType == kEquipFilter || entry->equipmentType == kEquipTimer)) {
        // The variant replaces the entry before name, id and timer minutes are copied, so these
        // come from the variant. If the catalogue has none for this tank, the listed device is
        // kept.
        if (CatalogueEntry* v = FindCatalogueEntry(m_ObjectCatalogue, entry->id + kVariantStep * tank->catalogueId))
            entry = v;
    }
    CutName(entry->name, object->name);
    object->catalogueId = entry->id;
    object->switchedOn = 1;
    if (entry->equipmentType == kEquipTimer) object->timerMinutes = entry->equipmentValue;

    switch (entry->equipmentType) {
        case kEquipMainLight: {
            object->category = MODEL_MAIN_LIGHT;
            if (toStorage) {
                user->storageMainLights.push_back(std::move(record));
                return;
            }
            // The tank's present main light is not lost: a copy goes to storage before the erase
            // destroys the original.
            if (!tank->mainLights.empty()) {
                user->storageMainLights.push_back(std::make_unique<ObjectRecord>(*tank->mainLights.front()));
                tank->mainLights.erase(tank->mainLights.begin());
            }
            // The light socket powers one light marker: lit decorations beyond it are switched off.
            int32_t budget = 1;
            for (auto& o : tank->objects) {
                if (o->category != MODEL_BASIC) continue;
                CBasic3DObject_DX* model = tc ? tc->GetBasicModelOfInstance(o->instanceId) : nullptr;
                if (model && model->m_pMarkers && !model->m_pMarkers->lights.empty() && o->switchedOn)
                    budget -= static_cast<int32_t>(model->m_pMarkers->lights.size());
                if (budget < 0) {
                    o->switchedOn = 0;
                    if (tc) tc->MoveObject(o->instanceId, o.get());
                }
            }
            tank->mainLights.push_back(std::move(record));
            m_NewObject = object;
            m_bPlaceNewObject = true;
            if (live) AddObjectToScene(object);
            // The light starts switched off, and the renderer gets the same state and colour so
            // that picture and tank record agree.
            tank->condition.lightOn = 0;
            if (tc && tc->m_pRenderer) {
                tc->m_pRenderer->m_bLightOn = 0;
                tc->m_pRenderer->m_nLightColour = tank->condition.lightColor;
            }
            m_DialogControl.HideDialog(m_nDlgImage, 0.0f);
            PushGameState(&CAquariumApp::PlaceObject, 0);
            return;
        }
        case kEquipFilter:
        case kEquipTimer: {
            object->category = entry->equipmentType == kEquipFilter ? MODEL_FILTER : MODEL_AUTOFEEDER;
            // These devices are not positioned by the player: they stay at the origin and no
            // placement screen is pushed, so the shop comes back directly.
            object->x = object->y = object->z = 0.0f;
            if (!tank) {
                // Without a tank the device waits in storage.
                user->storageObjects.push_back(std::move(record));
                return;
            }
            // A tank keeps one filter and one auto feeder in use, so the old device makes room
            // first. Unlike a replaced main light it is dropped and does not return to storage.
            RemoveFirstOfCategory(tank->objects, object->category);
            tank->objects.push_back(std::move(record));
            m_bPlaceNewObject = false;
            if (live) AddObjectToScene(object);
            return;
        }
        default:
            object->category = MODEL_BASIC;
            intoTankOrStorage(user->storageObjects, tank ? tank->objects : user->storageObjects);
            return;
    }
}

// Runs as stages: 0 fills the department, 1 browses, 2 asks for a tank name, 3 asks the yes/no
// question, 4 acts on the answer and 5 shows the shop again and returns to 1. A tank goes 1, 2, 4,
// 5 and other goods go 1, 3, 4, 5. Both ways meet in stage 4, which reads m_nMessageResult.
void CAquariumApp::ShopMenuObjects(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::ShopMenuObjects;
    int32_t& stage = m_nShopObjectsStage;
    m_nViewMode = VIEW_MENU;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }
    CDIBDialogControl& dc = m_DialogControl;
    UserRecord* user = m_pCurrentUser;
    if (!user) {
        ReturnGameState(0);
        return;
    }
    CTankRenderer* renderer = m_pTankController ? m_pTankController->m_pRenderer.get() : nullptr;

    switch (stage) {
        case 0: {
            DropShopPreview();
            ChangeToEXEPath();
            FitImageDialog();
            // A description runs over several lines of its box.
            m_DialogControl.SendDibMessage(m_nDlgShopMenu, "IDC_DESC", EDibMsg_Text_SetWordBreak, 1, 0, 0);
            const WCHAR* picture;
            // The state parameter is not the department number: 1 stays 1, but 4 becomes
            // department 5 and 5 becomes department 6. Any other value opens the tools.
            switch (m_nGameStateParam) {
                case 1:
                    picture = u"art//tank.png";
                    m_pShopCatalogue = &m_TankCatalogue;
                    m_nShopDepartment = kDeptTanks;
                    break;
                case 4:
                    picture = u"art//arrangement.png";
                    m_pShopCatalogue = &m_CreatureCatalogue;
                    m_nShopDepartment = kDeptArrangement;
                    break;
                case 5:
                    picture = u"art//basic.png";
                    m_pShopCatalogue = &m_ObjectCatalogue;
                    m_nShopDepartment = kDeptBasic;
                    break;
                default:
                    picture = u"art//tool.png";
                    m_pShopCatalogue = &m_ObjectCatalogue;
                    m_nShopDepartment = kDeptTools;
                    break;
            }
            dc.SendDibMessage(m_nDlgImage, "IDC_IMAGE", EDibMsg_Image_LoadImagePngFromFile,
                              reinterpret_cast<DIBARG>(picture), -1, -1);
            std::u16string list;
            m_nShopEntryCount = 0;
            for (const auto& e : *m_pShopCatalogue) {
                if (!ShopListsEntry(m_nShopDepartment, *e)) continue;
                // The counter is tested before it is raised, so the first name gets no line break
                // in front and the list has no empty first row.
                if (m_nShopEntryCount++) list += u'\n';
                list += e->name;
            }
            win32::FormatW(m_szListText, sizeof m_szListText / sizeof(WCHAR), u"%s", list.c_str());
            if (m_nShopDepartment == kDeptTanks) LoadShopBackdrops();
            FormatShopTokens();
            dc.ShowDialog(m_nDlgTokens, 0.5f);
            dc.SetControlText(m_nDlgShopMenu, "IDC_LIST", m_szListText);
            // Rows count from 1, which matches the ++n == row search in stage 1.
            dc.SetControlValue(m_nDlgShopMenu, "IDC_LIST", 1);
            dc.ShowDialog(m_nDlgShopMenu, 0.0f);
            dc.ShowDialog(m_nDlgBackButton, 0.0f);
            SetStateStage(self, &stage, 1);
            break;
        }
        case 1: {
            m_nViewMode = VIEW_SHOP;
            UpdateShopPreviewRect();
            const int32_t row = dc.GetControlValue(m_nDlgShopMenu, "IDC_LIST", false);
            // Looked up afresh on each pass. A row that matches no entry, as in an empty list,
            // leaves this null, and the purchase button is disabled.
            m_pShopEntry = nullptr;
            int32_t n = 0;
            for (const auto& e : *m_pShopCatalogue) {
                if (!ShopListsEntry(m_nShopDepartment, *e)) continue;
                if (++n == row) {
                    m_pShopEntry = e.get();
                    break;
                }
            }
            if (!m_pShopEntry) {
                dc.EnableControl(m_nDlgShopMenu, "IDC_PURCHASE", false);
            } else {
                CatalogueEntry* entry = m_pShopEntry;
                // The model file is read when the selection changes, not on each pass. Name,
                // description and price on the dialog come from the loaded model, not from the
                // catalogue entry.
                if (entry != m_PreviewEntry && m_pTankController) {
                    ChangeToEXEPath();
                    if (FILE* file = _wfopen(entry->path, u"rb")) {
                        m_pTankController->LoadPreviewModel(file, entry->kind, &m_rcPreview);
                        fclose(file);
                    }
                    if (const CBaseTankObject_DX* model = renderer ? renderer->m_pPreviewModel.get() : nullptr) {
                        WCHAR text[512];
                        dc.SetControlText(m_nDlgShopMenu, "IDC_NAME", model->m_szName);
                        dc.SetControlText(m_nDlgShopMenu, "IDC_DESC", model->m_szDescription);
                        FormatLanguageString(4, text, model->m_nPrice);
                        dc.SetControlText(m_nDlgShopMenu, "IDC_COST", text);
                    }
                    // Set even when the file did not open, so a missing model is not tried again
                    // on every pass.
                    m_PreviewEntry = entry;
                }
                // Checked again on each pass, so the button follows the player's tokens; having
                // exactly the price is enough.
                dc.EnableControl(m_nDlgShopMenu, "IDC_PURCHASE", user->tokens >= entry->price);
            }

            if (m_pShopEntry && dc.GetControlValue(m_nDlgShopMenu, "IDC_PURCHASE", false) > 0) {
                PlaySoundEffect(SFX_GO);
                dc.HideDialog(m_nDlgShopMenu, 0.0f);
                dc.HideDialog(m_nDlgBackButton, 0.0f);
                m_nViewMode = VIEW_MENU;
                if (m_nShopDepartment == kDeptTanks) {
                    WCHAR name[512];
                    FormatLanguageString(7, name, 1);
                    LayoutImeWindow(false);
                    dc.ShowDialog(m_nDlgTankPurchase, 0.0f);
                    dc.SetControlText(m_nDlgTankPurchase, "IDC_EDIT1", name);
                    dc.SendDibMessage(m_nDlgTankPurchase, "IDC_EDIT1", EDibMsg_Edit_SetFileNameSafe, 1, 0, 0);
                    dc.SendDibMessage(m_nDlgTankPurchase, "IDC_EDIT1", EDibMsg_Edit_SetMaxLength, kTankNameChars, 0, 0);
                    SetStateStage(self, &stage, 2);
                    break;
                }
                // Cleared for each purchase, or an earlier diversion to storage would also send
                // this object there.
                m_bShopObjectsToStorage = false;
                const CatalogueEntry* e = m_pShopEntry;
                TankRecord* tank = user->currentTank;
                UINT notice = 0;
                if (!tank) {
                    notice = 60;
                } else {
                    const size_t count = tank->plants.size() + tank->objects.size();
                    const bool tools = m_nShopDepartment == kDeptTools;
                    // In a full tank, plants, decorations and air stones are diverted to storage.
                    // Other tools pass: a filter or timer takes the place of its predecessor and a
                    // main light is not counted.
                    if (count >= kTankObjectLimit) {
                        if (!tools || e->equipmentType == kEquipAirStone) notice = 58;
                    } else if (!tools && !FishFitsTank(tank, e)) {
                        notice = 99;
                    }
                }
                if (notice) {
                    ShowMessageBoxFromStrings(57, notice, 1, 0);
                    // The notice does not cancel the purchase: stage 3 still asks, and a yes then
                    // puts the object into storage.
                    m_bShopObjectsToStorage = true;
                }
                SetStateStage(self, &stage, 3);
                break;
            }
            if (UpdateBackButton(false)) {
                dc.HideDialog(m_nDlgTokens, 0.0f);
                dc.HideDialog(m_nDlgShopMenu, 0.0f);
                dc.HideDialog(m_nDlgBackButton, 0.0f);
                ReturnGameState(0);
            }
            break;
        }
        case 2:
            if (RunShopNameDialog(m_nDlgTankPurchase)) SetStateStage(self, &stage, 4);
            break;
        case 3: {
            const CatalogueEntry* e = m_pShopEntry;
            WCHAR format[512];
            LoadLanguageString(6, format);
            win32::FormatW(m_szMessageTitle, 512, format, static_cast<const WCHAR*>(e ? e->name : u""));
            LoadLanguageString(5, format);
            win32::FormatW(m_szMessageText, 512, format, e ? e->price : 0);
            ShowMessageBox(m_szMessageTitle, m_szMessageText, 2, 0);
            SetStateStage(self, &stage, 4);
            break;
        }
        case 4: {
            CatalogueEntry* entry = m_pShopEntry;
            if (m_nMessageResult != 1 || !entry) {
                SetStateStage(self, &stage, 5);
                break;
            }
            PlaySoundEffect(SFX_CASHER);
            // Set before the purchase because that may push the placement screen; when it returns,
            // this state goes on in stage 5 and does not buy a second time.
            SetStateStage(self, &stage, 5);
            if (entry->kind == MODEL_TANK) {
                BuyShopTank(entry);
            } else {
                BuyShopObject(entry);
                ++user->objectPurchases;
            }
            FormatShopTokens();
            dc.HideDialog(m_nDlgTokens, 0.0f);
            break;
        }
        default:
            // Stage 5 becomes 1, not 0, so the list, its selected row and the loaded preview are
            // kept.
            SetStateStage(self, &stage, stage - 4);
            dc.ShowDialog(m_nDlgImage, 0.0f);
            dc.ShowDialog(m_nDlgTokens, 0.0f);
            dc.ShowDialog(m_nDlgShopMenu, 0.0f);
            dc.ShowDialog(m_nDlgBackButton, 0.0f);
            break;
    }
}
