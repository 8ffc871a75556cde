// ScreenSaverSettings: the screensaver's camera (fixed or moving) and the user whose tank it shows,
// chosen from the profiles of the data folder with an information line on the selected one.
#include <cstdio>

#include "AquariumApp.h"
#include "DIBDialog.h"
#include "DIBListBox.h"
#include "SaverUserInfo.h"
#include "win32/format.h"

namespace {

// Includes the terminating zero, so the longest name that can be stored has 13 characters.
constexpr int32_t kSaverNameCells = 14;  // SettingsRecord::saverUserName
constexpr int32_t kRowNameCells = 64;

}  // namespace

// Stage 2: the profiles of the data folder as the user list. False when there is none.
bool CAquariumApp::FillSaverUserList() {
    // The search pattern has no path, so the data folder must be the current directory first. It
    // stays so on return, and ScreenSaverSettings switches back with ChangeToEXEPath.
    ChangeToGamePath();
    m_szListText[0] = 0;
    const int32_t capacity = static_cast<int32_t>(sizeof m_szListText / sizeof m_szListText[0]);
    int32_t length = 0, count = 0, match = 0;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(u"*.usr", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            // Cuts the four characters of the extension: fish.usr leaves 4, and a file named just
            // .usr leaves 0 and is skipped.
            const int32_t nameLength = lstrlenW(found.cFileName) - 4;
            if (nameLength <= 0) continue;
            // A name that no longer fits the list's text ends the list.
            const int32_t needed = nameLength + (count ? 1 : 0);
            // Equality stops too, because the last cell is kept for the terminating zero. With 100
            // cells, 90 used and a name of 9 plus its line break, 100 >= 100 ends the list.
            if (length + needed >= capacity) break;
            if (count) m_szListText[length++] = u'\n';
            for (int32_t i = 0; i < nameLength; ++i) m_szListText[length++] = found.cFileName[i];
            m_szListText[length] = 0;
            ++count;
            // The name just added ends at the terminator, so it can be compared in place. Rows
            // count from 1, which leaves 0 free to mean no match yet.
            if (!match && nameLength < kSaverNameCells &&
                lstrcmpW(m_szListText + length - nameLength, m_Settings.saverUserName) == 0)
                match = count;
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    if (!count) return false;
    m_DialogControl.SetControlText(m_nDlgScreenSaverSelect, "IDC_USER_LIST", m_szListText);
    // Without a match for the saved name the last row is selected.
    m_DialogControl.SetControlValue(m_nDlgScreenSaverSelect, "IDC_USER_LIST", match ? match : count);
    return true;
}

// Stage 3: the selected row's profile summary. False when its profile does not open.
bool CAquariumApp::ShowSaverUserInfo() {
    // Remembered so that stage 4 can notice when the user picks another row.
    m_nSaverSelectedRow = m_DialogControl.GetControlValue(m_nDlgScreenSaverSelect, "IDC_USER_LIST", false);
    // If the list control is not found the name stays empty, no file is opened and the result is
    // false.
    m_szSaverSelectedName[0] = 0;
    CDIBDialog* dialog = m_DialogControl.GetDialog(m_nDlgScreenSaverSelect);
    auto* list = dialog ? dynamic_cast<CDIBListBox*>(dialog->FindControl("IDC_USER_LIST")) : nullptr;
    if (list) list->GetItemText(m_nSaverSelectedRow, m_szSaverSelectedName, kRowNameCells);

    const bool inDataFolder = ChangeToGamePath();
    // Room for 63 characters of the name, the extension and the terminating zero: 68 of 72 cells.
    WCHAR fileName[kRowNameCells + 8];
    win32::FormatW(fileName, sizeof fileName / sizeof fileName[0], u"%s.usr", m_szSaverSelectedName);
    FILE* file = inDataFolder && m_szSaverSelectedName[0] ? _wfopen(fileName, u"rb") : nullptr;
    if (!file) return false;
    SaverUserSummary summary;
    const bool whole = ReadSaverUserSummary(file, &summary);
    fclose(file);

    WCHAR info[512] = {};
    if (whole) {
        WCHAR format[512];
        LoadLanguageString(19, format);
        const SYSTEMTIME& t = summary.created;
        // The language string has to take seven integers in this order: the five parts of the
        // creation time, then hours and minutes played.
        win32::FormatW(info, 512, format, static_cast<int32_t>(t.wYear), static_cast<int32_t>(t.wMonth),
                       static_cast<int32_t>(t.wDay), static_cast<int32_t>(t.wHour), static_cast<int32_t>(t.wMinute),
                       summary.hours, summary.minutes);
    }
    // A profile shorter than its user record shows no information line.
    m_DialogControl.SetControlText(m_nDlgScreenSaverSelect, "IDC_USER_INFO", info);
    // A name longer than the settings record holds cannot be chosen.
    m_DialogControl.EnableControl(m_nDlgScreenSaverSelect, "IDC_SELECT",
                                  lstrlenW(m_szSaverSelectedName) < kSaverNameCells);
    return true;
}

// Stage 0 fills and shows the camera dialog, 1 handles it, 2 lists the profiles, 3 shows the
// selected one and 4 waits for a choice. A new row leads from 4 back to 3, and leaving the list
// leads back to 0.
void CAquariumApp::ScreenSaverSettings(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::ScreenSaverSettings;
    // A reference to the member, so that the stage survives between calls and SetStateStage can
    // change it through its address.
    int32_t& stage = m_nScreenSaverStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }

    switch (stage) {
        case 0: {
            const bool fixed = m_Settings.saverFixedCamera != 0;
            m_DialogControl.SetControlValue(m_nDlgScreenSaverSettings, "IDC_CHECK_FIXED", fixed ? 1 : 0);
            m_DialogControl.SetControlValue(m_nDlgScreenSaverSettings, "IDC_CHECK_MOVE", fixed ? 0 : 1);
            m_DialogControl.ShowDialog(m_nDlgScreenSaverSettings, 0.5f);
            m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
            SetStateStage(self, &stage, 1);
            break;
        }

        case 1:
            // The two boxes act as one choice.
            if (!m_Settings.saverFixedCamera) {
                // Only the box that is not in force is read. With the moving camera set, a tick on
                // fixed switches the setting and clears the other box; the branch below does the
                // reverse.
                if (m_DialogControl.GetControlValue(m_nDlgScreenSaverSettings, "IDC_CHECK_FIXED", false) == 1) {
                    m_Settings.saverFixedCamera = 1;
                    m_DialogControl.SetControlValue(m_nDlgScreenSaverSettings, "IDC_CHECK_MOVE", 0);
                }
            } else if (m_DialogControl.GetControlValue(m_nDlgScreenSaverSettings, "IDC_CHECK_MOVE", false) == 1) {
                m_Settings.saverFixedCamera = 0;
                m_DialogControl.SetControlValue(m_nDlgScreenSaverSettings, "IDC_CHECK_FIXED", 0);
            }
            if (OptionClicked(m_nDlgScreenSaverSettings, "IDC_CHANGE")) {
                PlaySoundEffect(SFX_GO);
                m_DialogControl.HideDialog(m_nDlgScreenSaverSettings, 0.5f);
                SetStateStage(self, &stage, 2);
                break;
            }
            {
                bool close = false;
                if (OptionClicked(m_nDlgScreenSaverSettings, "IDC_CANCEL")) {
                    // The sound is played here only for the cancel option, since UpdateBackButton
                    // plays its own.
                    PlaySoundEffect(SFX_CANCEL);
                    close = true;
                } else if (UpdateBackButton(false)) {
                    close = true;
                }
                if (close) {
                    ReturnGameState(0);
                    m_DialogControl.HideDialog(m_nDlgScreenSaverSettings, 1.0f);
                    m_DialogControl.HideDialog(m_nDlgBackButton, 1.0f);
                }
            }
            break;

        case 2:
            if (!FillSaverUserList()) {
                // With no profile to list, the screen goes back to its first dialog. The stage is
                // set before the message box is pushed, so stage 0 shows dialog and back button
                // again once the box is gone.
                SetStateStage(self, &stage, 0);
                ChangeToEXEPath();
                m_DialogControl.HideDialog(m_nDlgScreenSaverSelect, 1.0f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 1.0f);
                ShowMessageBoxFromStrings(11, 18, 1, 0);
                break;
            }
            SetStateStage(self, &stage, 3);
            break;

        case 3:
            if (!ShowSaverUserInfo()) {
                m_DialogControl.HideDialog(m_nDlgScreenSaverSelect, 1.0f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 1.0f);
                // A profile that does not open ends the whole screen, unlike an empty folder,
                // which only leads back to stage 0.
                ReturnGameState(0);
                ChangeToEXEPath();
                break;
            }
            m_DialogControl.ShowDialog(m_nDlgScreenSaverSelect, 0.5f);
            m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
            SetStateStage(self, &stage, 4);
            break;

        default: {
            // Stage 3 must run again before a choice is taken, because it fills
            // m_szSaverSelectedName, the name that is copied below.
            if (m_DialogControl.GetControlValue(m_nDlgScreenSaverSelect, "IDC_USER_LIST", false) !=
                m_nSaverSelectedRow) {
                SetStateStage(self, &stage, 3);  // the information line follows the selection
                break;
            }
            bool leave = false;
            if (OptionClicked(m_nDlgScreenSaverSelect, "IDC_SELECT")) {
                // The length is tested again because lstrcpynW would cut a longer name to 13
                // characters, which could then stand for a different profile.
                if (lstrlenW(m_szSaverSelectedName) < kSaverNameCells)
                    lstrcpynW(m_Settings.saverUserName, m_szSaverSelectedName, kSaverNameCells);
                leave = true;
            } else if (UpdateBackButton(false)) {
                leave = true;
            }
            if (!leave) break;
            // The back button is left alone, as stage 0 shows it again at once.
            m_DialogControl.HideDialog(m_nDlgScreenSaverSelect, 1.0f);
            SetStateStage(self, &stage, 0);
            // Undoes the change to the data folder made by stages 2 and 3.
            ChangeToEXEPath();
            break;
        }
    }
}
