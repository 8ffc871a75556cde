// The shop's fish department: the user's stock fish in a list with a 3D preview, each named when it is
// bought and put into the current tank or into storage.
#include "AquariumApp.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

namespace {

// Characters without the terminator; it limits both the proposed name and what can be typed.
constexpr int32_t kFishNameChars = 12;
// A tank with 50 fish is full: the next one goes to storage.
constexpr size_t kTankFishLimit = 50;

// The number of decimal digits of n (n >= 0).
int32_t DecimalDigits(int32_t n) {
    // Starts at 1, so that 0 counts as one digit; 9 gives 1 and 10 gives 2.
    int32_t digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

int32_t CAquariumApp::FishAgeDays(int32_t maturityDays, int32_t agePercent) {
    // Works in minutes with integer division: 10 days are 14400 minutes, 144 per percent, and at
    // 101 percent 14544 / 1440 gives 10 days.
    return (maturityDays * 1440 / 100) * agePercent / 1440;
}

// Shortens the species name, never the number, so that both fit into 12 characters.
// "Butterflyfish" with 12 keeps 12 - 1 - 2 = 9 letters and gives "Butterfly 12".
void CAquariumApp::DefaultFishName(const WCHAR* speciesName, int32_t n, WCHAR (&out)[14]) {
    if (n < 0) n = 0;
    int32_t keep = kFishNameChars - 1 - DecimalDigits(n);
    if (keep < 0) keep = 0;
    WCHAR cut[kFishNameChars + 1] = {};
    int32_t i = 0;
    // The null test lets a missing species name pass as an empty one.
    for (; speciesName && i < keep && speciesName[i]; ++i) cut[i] = speciesName[i];
    cut[i] = 0;
    win32::FormatW(out, kFishNameChars + 1, u"%s %d", static_cast<const WCHAR*>(cut), n);
}

// Called on every run until it returns true. m_nMessageResult is then 1 for accept and 0 for
// cancel; before that it is not touched.
bool CAquariumApp::RunShopNameDialog(int32_t dialogId) {
    CDIBDialogControl& dc = m_DialogControl;
    dc.ShowDialog(dialogId, 0.0f);
    if (!UpdateImeWindow(false)) dc.ActivateDialog(dialogId);
    const WCHAR* text = dc.GetControlText(dialogId, "IDC_EDIT1");
    // An empty name cannot be accepted; this is tested anew on each run while the user types.
    dc.EnableControl(dialogId, "IDC_ACCEPT", text && text[0]);
    int32_t result = -1;
    if (dc.GetControlValue(dialogId, "IDC_ACCEPT", false) > 0)
        result = 1;
    else if (dc.GetControlValue(dialogId, "IDC_CANCEL", false) > 0)
        result = 0;
    if (result < 0) return false;
    dc.HideDialog(dialogId, 0.0f);
    ShowImeWindow(false);
    m_nMessageResult = result;
    return true;
}

// Stage 0 sets up the dialogs, 1 builds the list, 2 shows the selected fish and takes clicks, 3
// asks for the name, 4 carries out the purchase and 5 shows the dialogs again and goes back to 1.
void CAquariumApp::ShopMenuFish(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::ShopMenuFish;
    int32_t& stage = m_nShopFishStage;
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
        case 0:
            // The entrance has rebuilt the stock since the last visit, so the remembered stock
            // fish may no longer exist.
            DropShopPreview();
            ChangeToEXEPath();
            FitImageDialog();
            dc.SendDibMessage(m_nDlgImage, "IDC_IMAGE", EDibMsg_Image_LoadImagePngFromFile,
                              reinterpret_cast<DIBARG>(u"art//brine water.png"), -1, -1);
            // A description runs over several lines of its box.
            dc.SendDibMessage(m_nDlgShopMenu, "IDC_DESC", EDibMsg_Text_SetWordBreak, 1, 0, 0);
            // The selected row stays from the last visit (1 at the first).
            SetStateStage(self, &stage, 1);
            break;
        case 1: {
            std::u16string list;
            const CatalogueEntry* previous = nullptr;
            int32_t number = 0;
            for (const auto& fish : user->shopStock) {
                const CatalogueEntry* species = FindFishSpecies(fish.get());
                // Numbers the fish within a run of the same species, starting again at 1 when the
                // species changes. The rows are numbered afresh each time, so after a purchase
                // five fish become 1 to 4.
                number = species == previous ? number + 1 : 1;
                previous = species;
                WCHAR row[128];
                win32::FormatW(row, 128, u"%s %d", species ? static_cast<const WCHAR*>(species->name) : u"", number);
                if (!list.empty()) list += u'\n';
                list += row;
            }
            win32::FormatW(m_szListText, sizeof m_szListText / sizeof(WCHAR), u"%s", list.c_str());
            m_nShopStockCount = static_cast<int32_t>(user->shopStock.size());
            FormatShopTokens();
            dc.ShowDialog(m_nDlgTokens, 0.0f);
            dc.SetControlText(m_nDlgShopMenu, "IDC_LIST", m_szListText);
            if (m_nShopStockCount > 0) {
                // After the last row was bought the old row lies past the end: row 10 of now 9
                // becomes 9.
                if (m_nShopFishRow > m_nShopStockCount) m_nShopFishRow = m_nShopStockCount;
                if (m_nShopFishRow < 1) m_nShopFishRow = 1;
                dc.SetControlValue(m_nDlgShopMenu, "IDC_LIST", m_nShopFishRow);
            }
            SetStateStage(self, &stage, 2);
            break;
        }
        case 2: {
            UpdateShopPreviewRect();
            m_nViewMode = VIEW_SHOP;
            dc.ShowDialog(m_nDlgShopMenu, 0.0f);
            dc.ShowDialog(m_nDlgBackButton, 0.0f);
            m_nShopFishRow = dc.GetControlValue(m_nDlgShopMenu, "IDC_LIST", false);
            // Looked up again on every run, so the pointer follows the selection and is null when
            // the row is outside the stock.
            m_pShopStockFish = nullptr;
            if (m_nShopFishRow >= 1 && m_nShopFishRow <= static_cast<int32_t>(user->shopStock.size()))
                m_pShopStockFish = user->shopStock[static_cast<size_t>(m_nShopFishRow - 1)].get();
            if (user->shopStock.empty() || !m_pShopStockFish) {
                dc.EnableControl(m_nDlgShopMenu, "IDC_PURCHASE", false);
            } else {
                FishRecord* stock = m_pShopStockFish;
                CatalogueEntry* species = FindFishSpecies(stock);
                int32_t modelId = species ? species->id : 0;
                const bool loaded = species && LoadFishModel(m_FishCatalogue, species, &modelId,
                                                             stock->snapshot.sex == 0, stock->adult == 0, true);
                if (loaded) m_PreviewEntry = species;
                // Null when there is no renderer, no preview or a preview that is not a fish; the
                // price is then unknown and buying stays disabled.
                const auto* model = renderer ? dynamic_cast<const CFishObject_DX*>(renderer->m_pPreviewModel.get())
                                             : nullptr;
                // Another fish of the species that the preview shows keeps the model but has its own sex and age.
                if (model && species && m_PreviewEntry == species && (loaded || m_PreviewStock != stock)) {
                    m_PreviewStock = stock;
                    WCHAR text[512];
                    dc.SetControlText(m_nDlgShopMenu, "IDC_DESC", model->m_szDescription);
                    FormatLanguageString(4, text, model->m_nPrice);
                    dc.SetControlText(m_nDlgShopMenu, "IDC_COST", text);
                    WCHAR format[512], sex[512];
                    LoadLanguageString(50, format);
                    LoadLanguageString(stock->snapshot.sex == 1 ? 51 : 52, sex);
                    const int32_t maturity = model->m_pSpecies ? (*model->m_pSpecies)[sim::SV_MATURITY_DAYS] : 0;
                    win32::FormatW(text, 512, format, static_cast<const WCHAR*>(model->m_szName),
                                   static_cast<const WCHAR*>(sex), FishAgeDays(maturity, stock->agePercent));
                    dc.SetControlText(m_nDlgShopMenu, "IDC_NAME", text);
                }
                // Only a species that the preview shows can be bought: its price comes from the model.
                const bool shown = model && species && m_PreviewEntry == species;
                dc.EnableControl(m_nDlgShopMenu, "IDC_PURCHASE", shown && user->tokens >= model->m_nPrice);
            }

            if (dc.GetControlValue(m_nDlgShopMenu, "IDC_PURCHASE", false) > 0 && m_pShopStockFish) {
                PlaySoundEffect(SFX_GO);
                dc.HideDialog(m_nDlgShopMenu, 0.0f);
                dc.HideDialog(m_nDlgBackButton, 0.0f);
                m_nViewMode = VIEW_MENU;
                CatalogueEntry* species = FindFishSpecies(m_pShopStockFish);
                // The proposed number is one more than the purchases of this species so far: with
                // a count of 2 the name ends in 3, and the first fish gets 1.
                const PurchaseRecord* bought = species ? user->FindPurchaseRecord(species->id) : nullptr;
                WCHAR name[14];
                DefaultFishName(species ? species->name : u"", bought ? bought->count + 1 : 1, name);
                LayoutImeWindow(false);
                dc.SetControlText(m_nDlgFishPurchase, "IDC_EDIT1", name);
                dc.SendDibMessage(m_nDlgFishPurchase, "IDC_EDIT1", EDibMsg_Edit_SetFileNameSafe, 1, 0, 0);
                dc.SendDibMessage(m_nDlgFishPurchase, "IDC_EDIT1", EDibMsg_Edit_SetMaxLength, kFishNameChars, 0, 0);
                m_bShopFishToStorage = false;
                TankRecord* tank = user->currentTank;
                // The first reason that applies is reported: no tank, a full tank, then a fish
                // that does not fit. The tank must be tested first, because the other two tests
                // use it.
                UINT notice = 0;
                if (!tank)
                    notice = 60;
                else if (tank->fish.size() >= kTankFishLimit)
                    notice = 58;
                else if (!FishFitsTank(tank, species))
                    notice = 99;
                if (notice) {
                    ShowMessageBoxFromStrings(57, notice, 1, 0);
                    // The notice does not stop the purchase; it only settles for stage 4 that the
                    // fish goes to storage.
                    m_bShopFishToStorage = true;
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
        case 3:
            if (RunShopNameDialog(m_nDlgFishPurchase)) SetStateStage(self, &stage, 4);
            break;
        case 4: {
            // Cancelling the name leaves the stock, the purchases and the tank as they were;
            // m_nMessageResult here is the one set by RunShopNameDialog.
            if (m_nMessageResult != 1 || !m_pShopStockFish) {
                SetStateStage(self, &stage, 5);
                break;
            }
            PlaySoundEffect(SFX_CASHER);
            FishRecord* stock = m_pShopStockFish;
            CatalogueEntry* species = FindFishSpecies(stock);
            const int32_t speciesId = species ? species->id : stock->speciesId;
            // One record is kept per species, so a repeated purchase raises its count and only the
            // first one adds a record.
            if (PurchaseRecord* p = user->FindPurchaseRecord(speciesId))
                ++p->count;
            else
                user->purchases.push_back(std::make_unique<PurchaseRecord>(PurchaseRecord{speciesId, 1, 0}));
            // A copy of its own, because the stock record is destroyed further down.
            auto fish = std::make_unique<FishRecord>(*stock);
            const WCHAR* typed = dc.GetControlText(m_nDlgFishPurchase, "IDC_EDIT1");
            win32::FormatW(fish->name, 14, u"%s", typed ? typed : u"");
            TankRecord* tank = user->currentTank;
            if (m_bShopFishToStorage || !tank) {
                user->storageFish.push_back(std::move(fish));
            } else {
                // The address is taken before the move, which empties fish; the record itself does
                // not move, so the pointer stays valid for the scene.
                FishRecord* added = fish.get();
                tank->fish.push_back(std::move(fish));
                // Without a live scene the fish is only added to the tank's record.
                if (IsTankSceneLive()) AddFishToScene(added);
            }
            for (auto it = user->shopStock.begin(); it != user->shopStock.end(); ++it) {
                if (it->get() == stock) {
                    user->shopStock.erase(it);
                    // The erase invalidates the iterator, so the loop has to end here.
                    break;
                }
            }
            // The stock fish is gone now, so this pointer is cleared, and DropShopPreview below
            // clears the other one to it.
            m_pShopStockFish = nullptr;
            FormatShopTokens();
            dc.HideDialog(m_nDlgTokens, 0.0f);
            DropShopPreview();
            --m_nShopStockCount;
            SetStateStage(self, &stage, 5);
            break;
        }
        default:
            // From stage 5 this gives 1, so the list is rebuilt without the bought fish and the
            // selected row is brought back into range.
            SetStateStage(self, &stage, stage - 4);
            dc.ShowDialog(m_nDlgImage, 0.0f);
            dc.ShowDialog(m_nDlgTokens, 0.0f);
            dc.ShowDialog(m_nDlgShopMenu, 0.0f);
            dc.ShowDialog(m_nDlgBackButton, 0.0f);
            break;
    }
}
