// The shop's entrance: five departments and the exit as picture buttons; the fish stock is restocked
// and the user saved each time the entrance shows. Also the helpers the departments share.
#include <cstdio>

#include "AquariumApp.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

namespace {

// The department code of each of the first five buttons.
constexpr int32_t kDepartmentCodes[5] = {1, 2, 4, 5, 6};
// Also the upper limit of the row numbers per species in the fish department, since the stock is
// rebuilt and not added to.
constexpr int32_t kStockPerSpecies = 5;
constexpr int32_t kBackdropSet = 4;

}  // namespace

// The string must hold one integer placeholder, and out must have room for 512 characters, because
// that size is passed on whatever the caller's array is.
void CAquariumApp::FormatLanguageString(UINT id, WCHAR* out, int32_t value) {
    WCHAR format[512];
    LoadLanguageString(id, format);
    win32::FormatW(out, 512, format, value);
}

void CAquariumApp::FormatShopTokens() {
    WCHAR text[512];
    FormatLanguageString(3, text, m_pCurrentUser ? m_pCurrentUser->tokens : 0);
    m_DialogControl.SetControlText(m_nDlgTokens, "IDC_TOKENS", text);
}

// The entry and the stock fish are forgotten together with the model, so the next run of a
// department cannot take the released model for the one on show.
void CAquariumApp::DropShopPreview() {
    m_PreviewEntry = nullptr;
    m_PreviewStock = nullptr;
    if (m_pTankController && m_pTankController->m_pRenderer) m_pTankController->m_pRenderer->ReleasePreview();
}

void CAquariumApp::UpdateShopPreviewRect() {
    int32_t dx = 0, dy = 0, cx = 0, cy = 0, width = 0, height = 0;
    m_DialogControl.GetDialogPos(m_nDlgShopMenu, &dx, &dy);
    m_DialogControl.GetControlPos(m_nDlgShopMenu, "IDC_IMAGE", &cx, &cy);
    m_DialogControl.GetControlSize(m_nDlgShopMenu, "IDC_IMAGE", &width, &height);
    // The control's position is relative to its dialog, so the two are added: a dialog at 100 with
    // the picture at 20 gives left 120, and a width of 300 gives right 420.
    m_rcPreview.left = dx + cx;
    m_rcPreview.top = dy + cy;
    m_rcPreview.right = m_rcPreview.left + width;
    m_rcPreview.bottom = m_rcPreview.top + height;
    // A preview belongs to the rectangle it was made for; when the dialog has moved or the picture
    // has another size, it is dropped and has to be loaded again.
    if (m_rcPreview.left != m_rcPreviewLast.left || m_rcPreview.top != m_rcPreviewLast.top ||
        m_rcPreview.right != m_rcPreviewLast.right || m_rcPreview.bottom != m_rcPreviewLast.bottom)
        DropShopPreview();
    m_rcPreviewLast = m_rcPreview;
}

void CAquariumApp::LoadShopBackdrops() {
    if (!m_pTankController) return;
    ChangeToEXEPath();
    // Part 0 asks for the catalogue entry with the flag set, part 1 without it. A missing entry or
    // file skips only that part.
    for (int32_t part = 0; part < 2; ++part) {
        const CatalogueEntry* e = FindFloorOrBackground(part == 0, kBackdropSet);
        if (!e) continue;
        FILE* file = _wfopen(e->path, u"rb");
        if (!file) continue;
        m_pTankController->LoadBackdrop(file, part, true);
        fclose(file);
    }
}

// Replaces the whole stock. Clearing destroys the old records, so raw pointers to stock fish must
// not be used after this.
void CAquariumApp::RestockShop() {
    UserRecord* user = m_pCurrentUser;
    if (!user) return;
    user->shopStock.clear();
    for (const auto& entry : m_FishCatalogue) {
        for (int32_t i = 0; i < kStockPerSpecies; ++i) {
            auto fish = std::make_unique<FishRecord>();
            fish->speciesId = entry->id;
            fish->name[0] = 0;
            // Alternates 0, 1, 0, 1, 0, so five fish of a species are three of sex 0 and two of
            // sex 1.
            fish->snapshot.sex = i % 2;
            fish->snapshot.health = 30000;
            fish->snapshot.fullness = 30000;
            fish->agePercent = 101;
            fish->startClock = 0;
            fish->fresh = 1;
            // With 101 percent set above, every stock fish is an adult; the test matters only if
            // that age is changed.
            fish->adult = fish->agePercent > 99 ? 1 : 0;
            user->shopStock.push_back(std::move(fish));
        }
    }
}

// Stage 0 prepares the shop once, 1 restocks and shows the buttons, 2 follows the mouse and the
// clicks, 3 leaves the shop and 4 opens a department. A department returns to stage 1, so the
// stock is renewed but the backdrops are not loaded again.
void CAquariumApp::ShopEntrance(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::ShopEntrance;
    int32_t& stage = m_nShopEntranceStage;
    m_nViewMode = VIEW_MENU;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }
    CDIBDialogControl& dc = m_DialogControl;
    const int32_t dlg = m_nDlgShopEntrance;
    // Read on every run, because a department may have changed the user's current tank since the
    // last one.
    const bool hasTank = m_pCurrentUser && m_pCurrentUser->currentTank;

    switch (stage) {
        case 0:
            // SelectUser saves the current user before replacing it only while this flag is false.
            m_bDemoUser = false;
            LoadShopBackdrops();
            m_bInShop = true;
            SetStateStage(self, &stage, 1);
            break;
        case 1: {
            ChangeToEXEPath();
            LoadMusic(u"music//shop.wav", 0);
            PlayMusic(-1);
            RestockShop();
            // Saved after the restock, so the user record already holds the new stock.
            SaveCurrentUser(false);
            // The folder is set again after the save, because the picture below is opened by a
            // relative name.
            ChangeToEXEPath();
            FitImageDialog();
            dc.SendDibMessage(m_nDlgImage, "IDC_IMAGE", EDibMsg_Image_LoadImagePngFromFile,
                              reinterpret_cast<DIBARG>(u"art//main.png"), -1, -1);
            dc.ShowControl(dlg, "IDC_CATAGORY1_1", true);
            dc.EnableControl(dlg, "IDC_CATAGORY1_1", true);
            char name[32];
            // Without a current tank only button 1 works; the exit, button 6, is disabled too.
            for (int32_t i = 2; i <= 6; ++i) {
                snprintf(name, sizeof name, "IDC_CATAGORY%d_1", static_cast<int>(i));
                dc.EnableControl(dlg, name, hasTank);
            }
            for (int32_t i = 1; i <= 6; ++i) {
                snprintf(name, sizeof name, "IDC_CATAGORY%d_2", static_cast<int>(i));
                dc.ShowControl(dlg, name, false);
            }
            dc.ShowDialog(m_nDlgImage, 0.5f);
            dc.ShowDialog(dlg, 0.5f);
            dc.InvalidateDialog(dlg);
            dc.RefreshAllDialogs();
            m_nShopHovered = 0;
            SetStateStage(self, &stage, 2);
            break;
        }
        case 2: {
            bool highlighted = false;
            // Each button has a plain picture (_1) and a lit one (_2), of which one is shown. The
            // first available button under the mouse is lit, and all others are set back to plain.
            for (int32_t i = 1; i <= 6; ++i) {
                char plain[32], lit[32];
                snprintf(plain, sizeof plain, "IDC_CATAGORY%d_1", static_cast<int>(i));
                snprintf(lit, sizeof lit, "IDC_CATAGORY%d_2", static_cast<int>(i));
                const bool available = i == 1 || hasTank;
                if (!highlighted && available && IsMouseOverControl(dlg, plain, true, true)) {
                    highlighted = true;
                    dc.ShowControl(dlg, plain, false);
                    dc.ShowControl(dlg, lit, true);
                    dc.EnableControl(dlg, lit, true);
                    // The dialogs are redrawn only when the lit button changes, not on every run.
                    if (m_nShopHovered != i) {
                        m_nShopHovered = i;
                        dc.InvalidateDialog(dlg);
                        dc.RefreshAllDialogs();
                    }
                } else {
                    dc.ShowControl(dlg, lit, false);
                    dc.ShowControl(dlg, plain, true);
                    dc.EnableControl(dlg, plain, available);
                }
            }
            if (m_nShopHovered != 0 && !highlighted) {
                m_nShopHovered = 0;
                dc.InvalidateDialog(dlg);
                dc.RefreshAllDialogs();
            }
            // Clicks are read from the lit pictures, since the plain one is hidden while the mouse
            // is over its button.
            for (int32_t i = 1; i <= 5; ++i) {
                char lit[32];
                snprintf(lit, sizeof lit, "IDC_CATAGORY%d_2", static_cast<int>(i));
                if (dc.GetControlValue(dlg, lit, false) > 0) {
                    PlaySoundEffect(SFX_GO);
                    // Button and code differ from the third on: button 3 gives code 4.
                    m_nShopDepartmentCode = kDepartmentCodes[i - 1];
                    // The same half second as the hiding of the dialog, so the department opens
                    // when the entrance is gone.
                    m_fShopTimer = 0.5f;
                    dc.HideDialog(dlg, 0.5f);
                    SetStateStage(self, &stage, 4);
                    return;
                }
            }
            // The exit also hides the backdrop picture, which stays up when a department is
            // opened.
            if (dc.GetControlValue(dlg, "IDC_CATAGORY6_2", false) > 0) {
                m_fShopTimer = 0.5f;
                dc.HideDialog(m_nDlgImage, 0.5f);
                dc.HideDialog(dlg, 0.5f);
                SetStateStage(self, &stage, 3);
            }
            break;
        }
        case 3:
            m_fShopTimer -= m_fFrameDelta;
            if (m_fShopTimer <= 0.0f) {
                m_bInShop = false;
                ReturnGameState(0);
            }
            break;
        default:
            m_fShopTimer -= m_fFrameDelta;
            if (m_fShopTimer <= 0.0f) {
                const int32_t code = m_nShopDepartmentCode;
                // Of the codes in the table only 2 leads to the fish; 1, 4, 5 and 6 go to the
                // objects menu, which gets the code as its parameter.
                if (code == 2 || code == 3)
                    PushGameState(&CAquariumApp::ShopMenuFish, code);
                else
                    PushGameState(&CAquariumApp::ShopMenuObjects, code);
                // Set while the department is already on top, so the entrance starts again at
                // stage 1 when it returns.
                SetStateStage(self, &stage, 1);
            }
            break;
    }
}
