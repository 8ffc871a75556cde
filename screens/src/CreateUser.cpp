// CreateUser: a new user's name, the kind of start (a stocked sample tank or an empty one) and the tank
// size; the user is made from a template profile and taken into the aquarium.
#include "AquariumApp.h"
#include "Journal.h"
#include "ProfileFiles.h"

namespace {

// The small OK box when a template profile does not load.
constexpr UINT kTemplateMissingTitle = 130;
constexpr UINT kTemplateMissingText = 131;

}  // namespace

// From the name entry to the choice of an empty or a stocked start.
void CAquariumApp::ShowStartChoice(bool playSound) {
    // The picture's path is relative, so the directory is changed before the load.
    ChangeToEXEPath();
    m_DialogControl.SendDibMessage(m_nDlgTankEmpty, "IDC_IMAGE", EDibMsg_Image_LoadImagePngFromFile,
                                   reinterpret_cast<DIBARG>(u"art//help_opn_01.png"), -1, -1);
    if (playSound) PlaySoundEffect(SFX_GO);
    m_DialogControl.ShowDialog(m_nDlgTankEmpty, 0.5f);
    m_DialogControl.HideDialog(m_nDlgCreateProfile, 0.5f);
}

// The template becomes the current user only when it loads; otherwise the current user stays.
bool CAquariumApp::LoadTemplateUser(const WCHAR* templateName) {
    ChangeToEXEPath();
    // The template is read into a record of its own, which leaves m_pCurrentUser alone until the
    // load has succeeded.
    UserRecord* user = new UserRecord;
    if (!user->LoadUser(templateName)) {
        g_Journal.Writef(JL_ERROR, u"CreateUser: template \"%s\" did not load", templateName);
        // A failed load may have filled part of the record, so it is emptied in the same order as
        // in ReleaseCurrentUser before it is deleted.
        user->ClearUserRecord();
        user->ClearStorageLists();
        delete user;
        return false;
    }
    // The old user is released only now that its replacement is ready; the release also nulls the
    // pointer that the next line sets.
    ReleaseCurrentUser();
    m_pCurrentUser = user;
    return true;
}

// A state handler called repeatedly, which handles one stage per call, except that 4 runs on into
// 5. Stage 0 opens the name dialog, 1 reads the name, 2 takes the answer about replacing a user,
// 31 the kind of start and 3 the tank size; 4 turns the loaded template into the new user and 5
// hands over to the aquarium states.
void CAquariumApp::CreateUser(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::CreateUser;
    // A reference to the member, so the stage outlives the call.
    int32_t& stage = m_nCreateUserStage;
    if (firstTime) {
        stage = 0;
        g_Journal.Writef(JL_TRACE, u"(%s) First Time", GetGameStateName(self));
    }
    m_nViewMode = VIEW_TITLE;

    switch (stage) {
        case 0:
            ChangeToGamePath();
            m_DialogControl.ShowDialog(m_nDlgCreateProfile, 0.5f);
            // A state parameter of 1 takes the Cancel button away, so the dialog cannot be left
            // that way.
            m_DialogControl.EnableControl(m_nDlgCreateProfile, "IDC_CANCEL", m_nGameStateParam != 1);
            m_DialogControl.SetControlText(m_nDlgCreateProfile, "IDC_EDIT1", u"");
            m_szNewUserName[0] = 0;
            LayoutImeWindow(false);
            SetTitleStage(self, stage, 1);
            break;

        case 1: {
            if (!UpdateImeWindow(false)) m_DialogControl.ActivateDialog(m_nDlgCreateProfile);
            m_DialogControl.SendDibMessage(m_nDlgCreateProfile, "IDC_EDIT1", EDibMsg_Edit_SetFileNameSafe, 1, -1, -1);
            m_DialogControl.SendDibMessage(m_nDlgCreateProfile, "IDC_EDIT1", EDibMsg_Edit_SetMaxLength, 12, -1, -1);
            const WCHAR* typed = m_DialogControl.GetControlText(m_nDlgCreateProfile, "IDC_EDIT1");
            // The limit of lstrcpynW includes the terminator: 13 keeps 12 characters, the same as
            // the edit box's maximum. A null text is read as an empty name.
            lstrcpynW(m_szNewUserName, typed ? typed : u"", 13);
            // Worked out anew in each pass, so the accept button follows the typing.
            const bool usable = IsUsableUserName(m_szNewUserName);
            m_DialogControl.EnableControl(m_nDlgCreateProfile, "IDC_ACCEPT", usable);

            if (TitleClicked(m_nDlgCreateProfile, "IDC_ACCEPT")) {
                // The name is tested again at the click, so an unusable one cannot go on even if
                // the click arrives. The break leaves the stage at 1.
                if (!usable) break;
                // An existing user is one whose profile opens.
                if (!ProfileOpens(m_szGamePath, m_szNewUserName)) {
                    ShowStartChoice(true);
                    SetTitleStage(self, stage, 31);
                } else {
                    PlaySoundEffect(SFX_GO);
                    m_DialogControl.HideDialog(m_nDlgCreateProfile, 0.5f);
                    // The IME window is hidden while the question is up and shown again in stage 2
                    // if the answer leads back to the name.
                    ShowImeWindow(false);
                    ShowMessageBoxFromStrings(1, 2, 2, 0);
                    SetTitleStage(self, stage, 2);
                }
            } else if (TitleClicked(m_nDlgCreateProfile, "IDC_CANCEL")) {
                PlaySoundEffect(SFX_CANCEL);
                ChangeToEXEPath();
                m_DialogControl.HideDialog(m_nDlgCreateProfile, 0.5f);
                ShowImeWindow(false);
                ReturnGameState(0);
            }
            break;
        }

        case 2:
            // Result 1 means replace. Another answer goes back to stage 1 and not to stage 0,
            // which would empty the typed name.
            if (m_nMessageResult == 1) {
                // Replace: the old user's photos and main profile go; its backup stays.
                DeleteUserPhotos(m_szPhotoPath, m_szNewUserName);
                const std::u16string profile = JoinUserPath(m_szGamePath, std::u16string(m_szNewUserName) + u".usr");
                // An empty path means the join gave no usable name, so there is nothing to delete.
                if (!profile.empty()) DeleteFileW(profile.c_str());
                ShowStartChoice(false);
                SetTitleStage(self, stage, 31);
            } else {
                m_DialogControl.ShowDialog(m_nDlgCreateProfile, 0.5f);
                ShowImeWindow(true);
                SetTitleStage(self, stage, 1);
            }
            break;

        case 31: {
            // The clicks are gathered first and acted on below, where Exit takes precedence over a
            // choice.
            bool chosen = false;
            if (TitleClicked(m_nDlgTankEmpty, "IDC_SAMPLE")) {
                // 0 is the stocked start and 1 the empty one. The value picks the next dialog's
                // picture here and the template's suffix in stage 3.
                m_nStartKind = 0;
                chosen = true;
            }
            if (TitleClicked(m_nDlgTankEmpty, "IDC_EMPTY")) {
                m_nStartKind = 1;
                chosen = true;
            }
            if (TitleClicked(m_nDlgTankEmpty, "IDC_EXIT")) {
                PlaySoundEffect(SFX_CANCEL);
                m_DialogControl.HideDialog(m_nDlgTankEmpty, 0.5f);
                m_DialogControl.ShowDialog(m_nDlgCreateProfile, 0.5f);
                SetTitleStage(self, stage, 1);
            } else if (chosen) {
                ChangeToEXEPath();
                const WCHAR* picture = m_nStartKind == 1 ? u"art//help_opn_02.png" : u"art//help_opn_03.png";
                m_DialogControl.SendDibMessage(m_nDlgTankSize, "IDC_IMAGE", EDibMsg_Image_LoadImagePngFromFile,
                                               reinterpret_cast<DIBARG>(picture), -1, -1);
                PlaySoundEffect(SFX_GO);
                m_DialogControl.ShowDialog(m_nDlgTankSize, 0.5f);
                m_DialogControl.HideDialog(m_nDlgTankEmpty, 0.5f);
                SetTitleStage(self, stage, 3);
            }
            break;
        }

        case 3: {
            // Stays null when no size was clicked; only then is Exit looked at.
            const WCHAR* size = nullptr;
            if (TitleClicked(m_nDlgTankSize, "IDC_SMALL"))
                size = u"copy_small";
            else if (TitleClicked(m_nDlgTankSize, "IDC_MEDIUM"))
                size = u"copy_medium";
            else if (TitleClicked(m_nDlgTankSize, "IDC_LARGE"))
                size = u"copy_large";
            if (size) {
                WCHAR templateName[32];
                // The medium size with start kind 1 gives "copy_medium_empty", with kind 0
                // "copy_medium". The longest of these names has 17 characters, well within the
                // buffer.
                win32::FormatW(templateName, 32, u"%s%s", size, m_nStartKind == 1 ? u"_empty" : u"");
                // The dialog is hidden and the stage moved only after a successful load, so after
                // a failure the same choice can be made again.
                if (LoadTemplateUser(templateName)) {
                    m_DialogControl.HideDialog(m_nDlgTankSize, 0.5f);
                    SetTitleStage(self, stage, 4);
                } else {
                    // The size choice stays, with a word why.
                    PlaySoundEffect(SFX_CANCEL);
                    ShowMessageBoxFromStrings(kTemplateMissingTitle, kTemplateMissingText, 1, 0);
                }
            } else if (TitleClicked(m_nDlgTankSize, "IDC_EXIT")) {
                PlaySoundEffect(SFX_CANCEL);
                m_DialogControl.HideDialog(m_nDlgTankSize, 0.5f);
                m_DialogControl.ShowDialog(m_nDlgTankEmpty, 0.5f);
                SetTitleStage(self, stage, 31);
            }
            break;
        }

        case 4: {
            UserRecord* user = m_pCurrentUser;
            // This stage fills in the record that LoadTemplateUser installed; without one there is
            // nothing to name or save, and the state ends.
            if (!user) {
                ChangeToEXEPath();
                ShowImeWindow(false);
                ReturnGameState(0);
                break;
            }
            PlaySoundEffect(SFX_TITLE_GO);
            // Replaces the name that came with the template. The limit of 14 includes the
            // terminator and the typed name has at most 12 characters, so nothing is cut off.
            lstrcpynW(user->name, m_szNewUserName, 14);
            // Creation time and clock start out equal, and the play time and hint flags are reset,
            // so nothing of these carries over from the template.
            GetLocalTime(&user->created);
            user->clock = user->created;
            user->playSeconds = 0.0;
            user->firstVisitDone = 0;
            user->slowHintShown = 0;
            lstrcpynW(m_Settings.lastUserName, user->name, 14);
            SaveSettings();
            // The user's directories are made before SaveCurrentUser writes the profile.
            CreateUserPath();
            CreatePhotoUserDirectory();
            ChangeToEXEPath();
            m_bDemoUser = false;
            m_bSceneDirty = true;
            SaveCurrentUser(false);
            ShowImeWindow(false);
            // The stage is moved on although control falls through, so the hand-over happens in
            // this same pass.
            SetTitleStage(self, stage, 5);
            [[fallthrough]];
        }

        case 5:
            // This state returns before the next ones are pushed: RunAquarium first, then
            // PlaceObject, then FadeOut. The order of the pushes sets the order of the states, and
            // m_bPlaceNewObject is cleared before PlaceObject is pushed.
            ReturnGameState(0);
            PushGameState(&CAquariumApp::RunAquarium, -1);
            m_bPlaceNewObject = false;
            PushGameState(&CAquariumApp::PlaceObject, 0);
            PushGameState(&CAquariumApp::FadeOut, -1);
            break;

        default:
            // An unknown stage closes the name dialog and leaves the state, so the handler cannot
            // get stuck.
            ChangeToEXEPath();
            m_DialogControl.HideDialog(m_nDlgCreateProfile, 0.5f);
            ShowImeWindow(false);
            ReturnGameState(0);
            break;
    }
}
