// SelectUser: the list of the existing profiles, to load one (mode 0 from the title, 2 from the main
// screen) or to delete one with its files (mode 1).
#include <string>

#include "AquariumApp.h"
#include "DIBListBox.h"
#include "Journal.h"
#include "ProfileFiles.h"

namespace {

// This format takes seven integers in order: year, month, day, hour and minute of creation, then
// the hours and minutes played.
constexpr UINT kUserInfoFormat = 19;
constexpr UINT kDeleteTitle = 20;
constexpr UINT kDeleteText = 21;

}  // namespace

// Pops every state above StartGame.
void CAquariumApp::ReturnToStartGame() {
    while (m_nGameStateTop > 0 && m_GameStates[m_nGameStateTop].handler != &CAquariumApp::StartGame) ReturnGameState(0);
}

// Stage 2: the selected name and its information line, read from the start of its profile.
void CAquariumApp::ReadSelectedUser() {
    const GameStateHandler self = &CAquariumApp::SelectUser;
    m_nSelectedUserIndex = m_DialogControl.GetControlValue(m_nDlgUserList, "IDC_USER_LIST", false);
    // Emptied first, so that a missing list control cannot leave the previously read name in
    // place.
    m_szSelectedUserName[0] = 0;
    CDIBDialog* dialog = m_DialogControl.GetDialog(m_nDlgUserList);
    auto* list = dialog ? dynamic_cast<CDIBListBox*>(dialog->FindControl("IDC_USER_LIST")) : nullptr;
    if (list) list->GetItemText(m_nSelectedUserIndex, m_szSelectedUserName, 64);

    // A name that fails the check gives an empty path, which takes the same way out as a profile
    // that does not open.
    const std::u16string path = IsUsableUserName(m_szSelectedUserName)
                                    ? JoinUserPath(m_szGamePath, std::u16string(m_szSelectedUserName) + u".usr")
                                    : std::u16string();
    FILE* file = path.empty() ? nullptr : _wfopen(path.c_str(), u"rb");
    if (!file) {
        g_Journal.Writef(JL_WARN, u"SelectUser: the profile of \"%s\" does not open", m_szSelectedUserName);
        // Without a readable file the whole screen closes: both dialogs go, the state is popped
        // and stage 3 is never reached.
        m_DialogControl.HideDialog(m_nDlgUserList, 1.0f);
        m_DialogControl.HideDialog(m_nDlgBackButton, 1.0f);
        ReturnGameState(0);
        ChangeToEXEPath();
        return;
    }
    ProfileSummary summary;
    // Stays empty for a damaged profile, so the text set below also clears the information of the
    // user selected before.
    WCHAR line[512] = {};
    if (ReadProfileSummary(file, &summary)) {
        // Kept for stage 3, where a count of 0 sends the loaded user through the shop entrance
        // first.
        m_nSelectedUserTanks = summary.tankCount;
        int32_t hours = 0, minutes = 0;
        SplitPlayTime(summary.playSeconds, &hours, &minutes);
        WCHAR format[512] = {};
        LoadLanguageString(kUserInfoFormat, format);
        win32::FormatW(line, 512, format, static_cast<int32_t>(summary.created.wYear),
                       static_cast<int32_t>(summary.created.wMonth), static_cast<int32_t>(summary.created.wDay),
                       static_cast<int32_t>(summary.created.wHour), static_cast<int32_t>(summary.created.wMinute),
                       hours, minutes);
    } else {
        // A damaged profile stays in the list, so that it can still be deleted.
        g_Journal.Writef(JL_WARN, u"SelectUser: the profile of \"%s\" is too short", m_szSelectedUserName);
        m_nSelectedUserTanks = 0;
    }
    fclose(file);
    m_DialogControl.SetControlText(m_nDlgUserList, "IDC_USER_INFO", line);
    m_DialogControl.ShowDialog(m_nDlgUserList, 0.5f);
    m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
    // Stage 3 waits for input and comes back to stage 2 whenever the selected row changes.
    SetTitleStage(self, m_nSelectUserStage, 3);
}

// Stage 4, yes: the user's photos and photo folder, the profile and the user's folder with its backup.
void CAquariumApp::DeleteSelectedUser() {
    // For a user "reef" this removes the photos and their folder, then reef.usr, then
    // reef\reef_bkup.usr and the folder reef.
    const std::u16string name = m_szSelectedUserName;
    // The name becomes part of every path below, so it is checked before the first file is
    // touched.
    if (!IsUsableUserName(name.c_str())) return;
    // The photos must go before their folder, because RemoveDirectoryW removes only an empty
    // directory.
    DeleteUserPhotos(m_szPhotoPath, name.c_str());
    const std::u16string photos = JoinUserPath(m_szPhotoPath, name);
    if (!photos.empty()) RemoveDirectoryW(photos.c_str());
    const std::u16string profile = JoinUserPath(m_szGamePath, name + u".usr");
    if (!profile.empty()) DeleteFileW(profile.c_str());
    const std::u16string folder = JoinUserPath(m_szGamePath, name);
    if (!folder.empty()) {
        // The backup is deleted first for the same reason; a folder that still holds other files
        // stays.
        DeleteFileW((folder + u"\\" + name + u"_bkup.usr").c_str());
        RemoveDirectoryW(folder.c_str());
    }
}

// One stage runs per call: 0 stores the mode, 1 fills the list, 2 reads the selected profile, 3
// handles the buttons and 4 acts on the answer to the delete question.
void CAquariumApp::SelectUser(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::SelectUser;
    int32_t& stage = m_nSelectUserStage;
    if (firstTime) {
        stage = 0;
        g_Journal.Writef(JL_TRACE, u"(%s) First Time", GetGameStateName(self));
    }

    switch (stage) {
        case 0:
            m_nSelectUserMode = m_nGameStateParam;
            SetTitleStage(self, stage, 1);
            break;

        case 1: {
            ChangeToGamePath();
            const std::vector<std::u16string> names = ListProfileNames(m_szGamePath);
            // Also reached after the last profile has been deleted, since stage 4 returns to stage
            // 1; an empty list closes the screen.
            if (names.empty()) {
                ReturnGameState(0);
                ChangeToEXEPath();
                m_DialogControl.HideDialog(m_nDlgUserList, 1.0f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 1.0f);
                break;
            }
            std::u16string text;
            int32_t match = 0;
            for (size_t i = 0; i < names.size(); ++i) {
                if (i) text += u"\n";
                text += names[i];
                // Rows count from 1, so 0 can mean "not found yet": if the last user is the third
                // name, match becomes 3, and later names are no longer compared.
                if (!match && names[i] == m_Settings.lastUserName) match = static_cast<int32_t>(i) + 1;
            }
            // Exactly one of the two buttons is shown and enabled for modes 0 to 2: accept for 0
            // and 2, delete for 1.
            const bool select = m_nSelectUserMode == 0 || m_nSelectUserMode == 2;
            const bool del = m_nSelectUserMode == 1;
            m_DialogControl.ShowControl(m_nDlgUserList, "IDC_ACCEPT", select);
            m_DialogControl.EnableControl(m_nDlgUserList, "IDC_ACCEPT", select);
            m_DialogControl.ShowControl(m_nDlgUserList, "IDC_DELETE", del);
            m_DialogControl.EnableControl(m_nDlgUserList, "IDC_DELETE", del);
            m_DialogControl.SetControlText(m_nDlgUserList, "IDC_USER_LIST", text.c_str());
            // Without a match the last row is selected, for example row 5 of five names.
            m_DialogControl.SetControlValue(m_nDlgUserList, "IDC_USER_LIST",
                                            match ? match : static_cast<int32_t>(names.size()));
            SetTitleStage(self, stage, 2);
            break;
        }

        case 2: ReadSelectedUser(); break;

        case 3:
            // Checked before the clicks, so that accept and delete act on the name and tank count
            // read for the row now selected.
            if (m_DialogControl.GetControlValue(m_nDlgUserList, "IDC_USER_LIST", false) != m_nSelectedUserIndex) {
                SetTitleStage(self, stage, 2);
                break;
            }
            if (TitleClicked(m_nDlgUserList, "IDC_DELETE")) {
                PlaySoundEffect(SFX_GO);
                WCHAR format[512] = {};
                LoadLanguageString(kDeleteText, format);
                LoadLanguageString(kDeleteTitle, m_szMessageTitle);
                win32::FormatW(m_szMessageText, 512, format, m_szSelectedUserName);
                ShowMessageBox(m_szMessageTitle, m_szMessageText, 2, 0);
                // The list is hidden while the question is open; stage 4 shows it again if the
                // answer is not yes.
                m_DialogControl.HideDialog(m_nDlgUserList, 0.0f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 0.0f);
                SetTitleStage(self, stage, 4);
            } else if (TitleClicked(m_nDlgUserList, "IDC_ACCEPT")) {
                // The user being replaced is saved before the release below; a demo user is
                // dropped without saving.
                if (m_pCurrentUser && !m_bDemoUser) {
                    SaveCurrentUser(false);
                    ChangeToGamePath();
                }
                ReleaseCurrentUser();
                m_pCurrentUser = new UserRecord;
                // The tests run left to right, so LoadUser is called only in the game folder and
                // with a usable name.
                if (!ChangeToGamePath() || !IsUsableUserName(m_szSelectedUserName) ||
                    !m_pCurrentUser->LoadUser(m_szSelectedUserName)) {
                    g_Journal.Writef(JL_ERROR, u"SelectUser: LoadUser(%s) failed", m_szSelectedUserName);
                    ReleaseCurrentUser();
                    if (m_nSelectUserMode == 2) {
                        // The main screen below has no user now: back to the title.
                        m_DialogControl.HideDialog(m_nDlgUserList, 1.0f);
                        m_DialogControl.HideDialog(m_nDlgBackButton, 1.0f);
                        ChangeToEXEPath();
                        ReturnToStartGame();
                    }
                    // In mode 0 the stage stays 3 and the list stays open, so another profile can
                    // be chosen.
                    break;
                }
                // The name from the list replaces whatever the profile holds, cut to 13 characters
                // and the terminator.
                lstrcpynW(m_pCurrentUser->name, m_szSelectedUserName, 14);
                PlaySoundEffect(SFX_TITLE_GO);
                CreateUserPath();
                CreatePhotoUserDirectory();
                // Pops this screen itself; ReturnToStartGame below then removes what is left above
                // StartGame, such as the old main screen in mode 2.
                ReturnGameState(0);
                ChangeToEXEPath();
                m_bSceneDirty = true;
                SaveCurrentUser(true);
                // Stage 1 compares the names with this one to preselect the row the next time the
                // list is filled.
                lstrcpynW(m_Settings.lastUserName, m_pCurrentUser->name, 14);
                ReturnToStartGame();
                // The state pushed last runs first: the fade out, then the shop entrance for a
                // user without tanks, and the aquarium at the bottom.
                PushGameState(&CAquariumApp::RunAquarium, -1);
                if (m_nSelectedUserTanks == 0) PushGameState(&CAquariumApp::ShopEntrance, -1);
                PushGameState(&CAquariumApp::FadeOut, -1);
                m_DialogControl.HideDialog(m_nDlgUserList, 1.0f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 1.0f);
            } else {
                const bool cancel = TitleClicked(m_nDlgUserList, "IDC_CANCEL");
                if (cancel) PlaySoundEffect(SFX_CANCEL);
                if (cancel || UpdateBackButton(false)) {
                    m_DialogControl.HideDialog(m_nDlgUserList, 1.0f);
                    m_DialogControl.HideDialog(m_nDlgBackButton, 1.0f);
                    ReturnGameState(0);
                    ChangeToEXEPath();
                }
            }
            break;

        case 4:
            // 1 is what GenericMessageDialog stores for its first button; any other result keeps
            // the profile.
            if (m_nMessageResult == 1) {
                DeleteSelectedUser();
                SetTitleStage(self, stage, 1);
            } else {
                m_DialogControl.ShowDialog(m_nDlgUserList, 0.0f);
                m_DialogControl.ShowDialog(m_nDlgBackButton, 0.0f);
                SetTitleStage(self, stage, 3);
            }
            break;

        default: ReturnGameState(0); break;
    }
    // In mode 2 the view mode is left as it is, because the screen was opened from the main screen
    // and not from the title.
    if (m_nSelectUserMode != 2) m_nViewMode = VIEW_TITLE;
}
