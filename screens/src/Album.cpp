// Album: the current user's photos as pages of twelve thumbnails, one photo large, leafing and deleting;
// FitPhoto places a photo in the photo dialog.
#include <algorithm>
#include <cstdio>

#include "AquariumApp.h"
#include "win32/files.h"
#include "win32/format.h"

namespace {

// Offsets of the thumbnail centres from the dialog's centre, four columns by three rows. Slot 5 is
// column 1, row 1, so its centre lies at -70, -30.
constexpr int32_t kSlotX[4] = {-210, -70, 70, 210};
constexpr int32_t kSlotY[3] = {-160, -30, 100};
constexpr int32_t kPhotoMargin = 20;

// Rounds up, so a part-filled page counts: 13 photos give (13 + 11) / 12 = 2 pages, 12 give 1 and
// none give 0.
int32_t PagesFor(int32_t count) { return (count + CAquariumApp::kAlbumSlots - 1) / CAquariumApp::kAlbumSlots; }

void SlotControlName(int32_t slot, char (&name)[16]) {
    // Control names count from one: slot 0 is IDC_IMAGE_01 and slot 11 is IDC_IMAGE_12.
    std::snprintf(name, sizeof name, "IDC_IMAGE_%02d", static_cast<int>((slot + 1) % 100));  // two digits
}

}  // namespace

// Each call runs one stage: 1 reads the page's names, 2 lays them out, 3 waits on the page, 4
// waits on the open photo, 5 takes the answer to the delete question. Leafing and deleting go back
// to 1, so the folder is listed again before anything new is shown.
void CAquariumApp::Album(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::Album;
    int32_t& stage = m_nAlbumStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }
    m_nViewMode = VIEW_TANK;
    switch (stage) {
        case 0: {
            m_bAlbumSinglePicture = false;
            // The search pattern and the stored file names are relative, so the photo folder has
            // to stay the current directory while the album is open. The paths that leave the
            // album switch back with ChangeToEXEPath.
            const int32_t count = ChangeToPhotoUserDirectory() ? FindAlbumThumbnails(nullptr) : 0;
            if (count <= 0) {
                ReturnGameState(0);
                ChangeToEXEPath();
                ShowMessageBoxFromStrings(11, 10, 1, 0);
                return;
            }
            m_nAlbumCount = count;
            m_nAlbumPages = PagesFor(count);
            // The album opens on its last page.
            m_nAlbumPage = m_nAlbumPages;
            SetStateStage(self, &stage, 1);
            break;
        }
        case 1: AlbumLoadPage(); break;
        case 2: AlbumLayoutPage(); break;
        case 3: AlbumPage(); break;
        case 4: AlbumPicture(); break;
        case 5: AlbumDeleteAnswer(); break;
        // AlbumPage sets stage -1 for the back button, which lands here.
        default: CloseAlbum(); break;
    }
}

void CAquariumApp::CloseAlbum() {
    m_DialogControl.HideDialog(m_nDlgAlbum, 0.5f);
    m_DialogControl.HideDialog(m_nDlgPhoto, 0.5f);
    m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
    ChangeToEXEPath();
    ReturnGameState(0);
}

void CAquariumApp::AlbumLoadPage() {
    std::vector<std::u16string> names;
    const int32_t count = FindAlbumThumbnails(&names);
    // The folder lost its photos since the album opened: nothing is left to show.
    if (count <= 0) {
        CloseAlbum();
        return;
    }
    m_nAlbumCount = count;
    m_nAlbumPages = PagesFor(count);
    // There is at least one photo here, so the range 1 to m_nAlbumPages is valid. The clamp
    // matters when the folder has shrunk: page 3 becomes page 2 if only 20 photos are left.
    m_nAlbumPage = std::clamp(m_nAlbumPage, 1, m_nAlbumPages);
    // All slots are emptied first, or a short last page would keep names of the page before. An
    // empty first character marks a slot as unused for the layout, the clicks and
    // AlbumOpenPicture.
    for (int32_t slot = 0; slot < kAlbumSlots; ++slot) {
        m_szAlbumThumbNames[slot][0] = 0;
        m_szAlbumPhotoNames[slot][0] = 0;
    }
    const size_t first = size_t(m_nAlbumPage - 1) * kAlbumSlots;
    for (size_t i = first; i < names.size() && i < first + kAlbumSlots; ++i) {
        const size_t slot = i - first;
        win32::FormatW(m_szAlbumThumbNames[slot], kAlbumNameCells, u"%s", names[i].c_str());
        // Skipping five characters drops "thumb", so thumb_7.bmp leads to screenshot_7.bmp. The
        // photo's name is five characters longer than the thumbnail's, and FindAlbumThumbnails
        // leaves out names that would not fit.
        win32::FormatW(m_szAlbumPhotoNames[slot], kAlbumNameCells, u"screenshot%s", names[i].c_str() + 5);
    }
    m_DialogControl.EnableControl(m_nDlgAlbum, "IDC_PREV", m_nAlbumPage > 1);
    m_DialogControl.EnableControl(m_nDlgAlbum, "IDC_NEXT", m_nAlbumPage < m_nAlbumPages);
    WCHAR format[512] = {}, line[512] = {};
    // String 61 serves as the format, so each translation has to take the page number first and
    // the page count second.
    LoadLanguageString(61, format);
    win32::FormatW(line, 512, format, m_nAlbumPage, m_nAlbumPages);
    m_DialogControl.SetControlText(m_nDlgAlbum, "IDC_PAGE_INFO", line);
    SetStateStage(&CAquariumApp::Album, &m_nAlbumStage, 2);
}

void CAquariumApp::AlbumLayoutPage() {
    int32_t dialogWidth = 0, dialogHeight = 0;
    m_DialogControl.GetDialogSize(m_nDlgAlbum, &dialogWidth, &dialogHeight);
    m_nAlbumShown = 0;
    // This is a slot index, not a count, and stays -1 when no thumbnail can be shown. AlbumPicture
    // uses it as the end of the page.
    m_nAlbumLastShown = -1;
    for (int32_t slot = 0; slot < kAlbumSlots; ++slot) {
        char control[16];
        SlotControlName(slot, control);
        int32_t width = 0, height = 0;
        // An empty slot, or a thumbnail that is no picture, leaves its control hidden.
        if (!m_szAlbumThumbNames[slot][0] || !ReadBitmapFileSize(m_szAlbumThumbNames[slot], &width, &height)) {
            // Clearing the name makes an unreadable thumbnail count as an empty slot, so AlbumPage
            // does not ask its hidden control for clicks.
            m_szAlbumThumbNames[slot][0] = 0;
            m_DialogControl.ShowControl(m_nDlgAlbum, control, false);
            m_DialogControl.InvalidateDialog(m_nDlgAlbum);
            m_DialogControl.RefreshAllDialogs();
            continue;
        }
        m_DialogControl.ShowControl(m_nDlgAlbum, control, true);
        m_DialogControl.EnableControl(m_nDlgAlbum, control, true);
        m_DialogControl.SetControlSize(m_nDlgAlbum, control, &width, &height);
        // Centres the thumbnail on its slot: in a dialog 600 wide, a thumbnail 100 wide in column
        // 0 starts at -210 + 300 - 50 = 40.
        const int32_t x = kSlotX[slot % 4] + dialogWidth / 2 - width / 2;
        const int32_t y = kSlotY[slot / 4] + dialogHeight / 2 - height / 2;
        m_DialogControl.SetControlPos(m_nDlgAlbum, control, &x, &y);
        m_DialogControl.SendDibMessage(m_nDlgAlbum, control, EDibMsg_Image_LoadImagePngFromFile,
                                       reinterpret_cast<DIBARG>(static_cast<const WCHAR*>(m_szAlbumThumbNames[slot])),
                                       -1, -1);
        ++m_nAlbumShown;
        m_nAlbumLastShown = slot;
    }
    if (m_bAlbumSinglePicture) {
        // Leafing from the open picture goes straight on to the next one.
        if (AlbumOpenPicture(m_nAlbumSlot)) {
            m_Mouse.held[0] = m_Mouse.held[1] = m_Mouse.held[2] = 0;
            SetStateStage(&CAquariumApp::Album, &m_nAlbumStage, 4);
            return;
        }
        m_bAlbumSinglePicture = false;
        m_DialogControl.HideDialog(m_nDlgPhoto, 0.5f);
    }
    m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
    m_DialogControl.ShowDialog(m_nDlgAlbum, 0.5f);
    SetStateStage(&CAquariumApp::Album, &m_nAlbumStage, 3);
}

// Loads the slot's full photo into the photo dialog, but leaves showing the dialog and changing
// the stage to the caller. The size is read before anything is changed, so a false result leaves
// the dialog with its former picture.
bool CAquariumApp::AlbumOpenPicture(int32_t slot) {
    if (slot < 0 || slot >= kAlbumSlots || !m_szAlbumThumbNames[slot][0]) return false;
    int32_t width = 0, height = 0;
    if (!ReadBitmapFileSize(m_szAlbumPhotoNames[slot], &width, &height)) return false;
    FitPhoto(width, height);
    m_DialogControl.SendDibMessage(m_nDlgPhoto, "IDC_IMAGE", EDibMsg_Image_LoadImagePngFromFile,
                                   reinterpret_cast<DIBARG>(static_cast<const WCHAR*>(m_szAlbumPhotoNames[slot])), -1,
                                   -1);
    return true;
}

// Handles at most one action per call, in the order previous, next, back, thumbnails.
void CAquariumApp::AlbumPage() {
    const GameStateHandler self = &CAquariumApp::Album;
    if (m_DialogControl.GetControlValue(m_nDlgAlbum, "IDC_PREV", false) > 0) {
        PlaySoundEffect(SFX_GO);
        m_nAlbumPage = std::max(m_nAlbumPage - 1, 1);
        SetStateStage(self, &m_nAlbumStage, 1);
        return;
    }
    if (m_DialogControl.GetControlValue(m_nDlgAlbum, "IDC_NEXT", false) > 0) {
        PlaySoundEffect(SFX_GO);
        m_nAlbumPage = std::min(m_nAlbumPage + 1, m_nAlbumPages);
        SetStateStage(self, &m_nAlbumStage, 1);
        return;
    }
    // The back button wins over a thumbnail clicked in the same frame.
    if (UpdateBackButton(false)) {
        SetStateStage(self, &m_nAlbumStage, -1);
        return;
    }
    for (int32_t slot = 0; slot < kAlbumSlots; ++slot) {
        if (!m_szAlbumThumbNames[slot][0]) continue;
        char control[16];
        SlotControlName(slot, control);
        if (m_DialogControl.GetControlValue(m_nDlgAlbum, control, false) <= 0) continue;
        PlaySoundEffect(SFX_GO);
        // A thumbnail whose picture cannot be read stays on the page.
        if (!AlbumOpenPicture(slot)) return;
        m_DialogControl.HideDialog(m_nDlgAlbum, 0.5f);
        m_DialogControl.ShowDialog(m_nDlgPhoto, 0.5f);
        m_Mouse.held[0] = m_Mouse.held[1] = m_Mouse.held[2] = 0;
        // Leafing and deleting both start from this slot, together with the current page.
        m_nAlbumSlot = slot;
        SetStateStage(self, &m_nAlbumStage, 4);
        return;
    }
}

void CAquariumApp::AlbumPicture() {
    const GameStateHandler self = &CAquariumApp::Album;
    // Tells AlbumLayoutPage to open the photo in m_nAlbumSlot rather than show the page. Leafing
    // therefore only moves page and slot and returns to stage 1.
    m_bAlbumSinglePicture = true;
    if (m_DialogControl.GetControlValue(m_nDlgPhoto, "IDC_DELETE", false) > 0) {
        PlaySoundEffect(SFX_GO);
        // The photo stays hidden during the question; AlbumDeleteAnswer shows it again if the
        // answer is not 1.
        m_DialogControl.HideDialog(m_nDlgPhoto, 0.5f);
        ShowMessageBoxFromStrings(107, 108, 2, 0);
        SetStateStage(self, &m_nAlbumStage, 5);
        return;
    }
    const bool first = m_nAlbumPage == 1 && m_nAlbumSlot == 0;
    const bool last = m_nAlbumPage == m_nAlbumPages && m_nAlbumSlot == m_nAlbumLastShown;
    m_DialogControl.EnableControl(m_nDlgPhoto, "IDC_PREV", !first);
    m_DialogControl.EnableControl(m_nDlgPhoto, "IDC_NEXT", !last);
    bool leafed = false;
    // Disabling the button does not stop the arrow key, so the key has its own test for the first
    // picture. Clearing the key state makes one press move one picture.
    if (m_DialogControl.GetControlValue(m_nDlgPhoto, "IDC_PREV", false) > 0 || (m_KeyState[VK_LEFT] && !first)) {
        leafed = true;
        m_KeyState[VK_LEFT] = 0;
        // From the first slot the way back leads to the end of the previous page: page 2, slot 0
        // goes to page 1, slot 11. Pages before the last have all twelve slots filled with names.
        if (m_nAlbumSlot == 0) {
            if (m_nAlbumPage > 1) {
                --m_nAlbumPage;
                m_nAlbumSlot = kAlbumSlots - 1;
            }
        } else {
            --m_nAlbumSlot;
        }
        SetStateStage(self, &m_nAlbumStage, 1);
    }
    if (m_DialogControl.GetControlValue(m_nDlgPhoto, "IDC_NEXT", false) > 0 || (m_KeyState[VK_RIGHT] && !last)) {
        leafed = true;
        m_KeyState[VK_RIGHT] = 0;
        // The page ends at the last slot shown, which on a short page comes before slot 11.
        if (m_nAlbumSlot == m_nAlbumLastShown) {
            if (m_nAlbumPage < m_nAlbumPages) {
                ++m_nAlbumPage;
                m_nAlbumSlot = 0;
            }
        } else if (m_nAlbumSlot < m_nAlbumLastShown) {
            ++m_nAlbumSlot;
        }
        SetStateStage(self, &m_nAlbumStage, 1);
    }
    if (UpdateBackButton(false)) {
        m_DialogControl.HideDialog(m_nDlgPhoto, 0.5f);
        m_DialogControl.ShowDialog(m_nDlgAlbum, 0.5f);
        m_bAlbumSinglePicture = false;
        // A page left in the same frame is loaded before it is shown.
        SetStateStage(self, &m_nAlbumStage, leafed ? 1 : 3);
    }
}

void CAquariumApp::AlbumDeleteAnswer() {
    const GameStateHandler self = &CAquariumApp::Album;
    if (m_nMessageResult != 1) {
        m_DialogControl.ShowDialog(m_nDlgPhoto, 0.5f);
        SetStateStage(self, &m_nAlbumStage, 4);
        return;
    }
    DeleteFileW(m_szAlbumThumbNames[m_nAlbumSlot]);
    DeleteFileW(m_szAlbumPhotoNames[m_nAlbumSlot]);
    // These numbers serve until AlbumLoadPage counts the folder again. Deleting the only photo on
    // page 2 of 13 photos leaves 12 photos, one page, and moves the album to page 1.
    m_nAlbumCount = std::max(m_nAlbumCount - 1, 0);
    m_nAlbumPages = PagesFor(m_nAlbumCount);
    m_nAlbumPage = std::min(m_nAlbumPage, m_nAlbumPages);
    // Without this the layout would open the photo that moved into the slot instead of showing the
    // page.
    m_bAlbumSinglePicture = false;
    SetStateStage(self, &m_nAlbumStage, 1);
    // With no page left the album ends here; the photo dialog was already hidden when the question
    // was asked.
    if (m_nAlbumPages == 0) {
        m_DialogControl.HideDialog(m_nDlgAlbum, 0.5f);
        m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
        ChangeToEXEPath();
        ReturnGameState(0);
        return;
    }
    m_DialogControl.ShowDialog(m_nDlgAlbum, 0.5f);
}

// Scales the photo by the smaller of the two ratios, which keeps its proportions, and centres it
// above the delete button. Small photos are enlarged too. With a dialog 440 wide and the button at
// 340, the area is 400 x 300; an 800 x 400 photo gets scale 0.5, size 400 x 200 and position 20,
// 70.
void CAquariumApp::FitPhoto(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    int32_t dialogWidth = 0, dialogHeight = 0, deleteX = 0, deleteY = 0;
    m_DialogControl.GetDialogSize(m_nDlgPhoto, &dialogWidth, &dialogHeight);
    m_DialogControl.GetControlPos(m_nDlgPhoto, "IDC_DELETE", &deleteX, &deleteY);
    const int32_t areaWidth = dialogWidth - 2 * kPhotoMargin;
    const int32_t areaHeight = deleteY - 2 * kPhotoMargin;
    const float scale = std::min(static_cast<float>(areaWidth) / static_cast<float>(width),
                                 static_cast<float>(areaHeight) / static_cast<float>(height));
    // The products are truncated as exact values: 480 x 0.83333331f gives 399, not the float 400.
    const int32_t w = std::max(static_cast<int32_t>(static_cast<double>(width) * scale), 0);
    const int32_t h = std::max(static_cast<int32_t>(static_cast<double>(height) * scale), 0);
    const int32_t x = areaWidth / 2 - w / 2 + kPhotoMargin;
    const int32_t y = areaHeight / 2 - h / 2 + kPhotoMargin;
    m_DialogControl.SetControlSize(m_nDlgPhoto, "IDC_IMAGE", &w, &h);
    m_DialogControl.SetControlPos(m_nDlgPhoto, "IDC_IMAGE", &x, &y);
}
