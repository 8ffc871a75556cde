// DisplaySettings: window or full screen, the full-screen resolution and refresh rate, multisampling,
// texture quality and the four effect switches. A change is applied after a fade to black and kept only
// when the user answers within ten seconds; otherwise the previous settings return. ResetDisplayDevice
// switches the device. Neither is part of the screensaver build, which has no device management.
#ifndef AQUA_SCREENSAVER_BUILD

#include "AquariumApp.h"
#include "ControlTimer.h"
#include "win32/format.h"

namespace {

// Runs the detailed display dialog as a game state whose stage number picks the work done in each
// frame. Stages 0 to 2 load the controls from the current settings and stage 3 waits for input.
// Stage 4 copies the controls into m_ChosenDeviceSettings and reopens the device, and stage 5 asks
// whether to keep the result. Stages -1 and -2 reopen the device with the default or previous
// settings and lead back to stage 0. The row vectors filled with the lists turn a selected row
// number back into a mode, rate or sample type, so a list and its vector must be filled together.
const char* const kQualityButtons[3] = {"IDC_RADIO1", "IDC_RADIO2", "IDC_RADIO3"};
const char* const kEffectBoxes[4] = {"IDC_CHECK_RIPPLES", "IDC_CHECK_BEAMS", "IDC_CHECK_REFLECTIONS",
                                     "IDC_CHECK_PLANTS_ANIMS"};
constexpr int32_t kRowChars = 51;  // a row's text, at most 50 characters
constexpr float kKeepSeconds = 10.0f;

// T must be the type the list really holds, because the cast checks nothing. The element is copied
// out, so callers keep no pointer into the list.
template <class T>
T ValueAt(const CGrowArray& list, UINT i) {
    return *static_cast<T*>(list.GetAt(i));
}

// A list's text of rows separated by "\n". Rows that no longer fit the buffer are left out; false then.
class RowText {
public:
    // The buffer is emptied at once, so a list that gets no rows still hands a valid empty text to
    // its control. Capacity counts the terminating zero and must be at least 1.
    RowText(WCHAR* buffer, int32_t capacity) : m_buffer(buffer), m_capacity(capacity) { m_buffer[0] = 0; }
    bool Add(const WCHAR* row) {
        const int32_t length = lstrlenW(row);
        const int32_t needed = length + (m_rows ? 1 : 0);
        // One place stays free for the terminating zero, hence >= and not >. With capacity 10, a
        // first row of 9 characters fits and one of 10 does not. A refused row leaves the text and
        // the row count unchanged.
        if (m_length + needed >= m_capacity) return false;
        if (m_rows) m_buffer[m_length++] = u'\n';
        for (int32_t i = 0; i < length; ++i) m_buffer[m_length++] = row[i];
        m_buffer[m_length] = 0;
        ++m_rows;
        return true;
    }
    // Right after a successful Add this is also the number of the row just added, counted from 1.
    // The fill methods use it that way to note the selection.
    int32_t Rows() const { return m_rows; }

private:
    WCHAR* m_buffer;
    int32_t m_capacity;
    int32_t m_length = 0;
    int32_t m_rows = 0;
};

// Format and refresh rate are left out on purpose of the comparison, so modes that differ only in
// rate count as one resolution.
bool SameSize(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return a.Width == b.Width && a.Height == b.Height; }

}  // namespace

// Only the chosen settings change here; the device follows when ResetDisplayDevice runs. The block
// has no effect switches, so a caller that restores a block must bring those back separately, as
// stage -1 does from m_DisplaySettingsSwitches.
void CAquariumApp::ApplyDisplayBlock(const DisplaySettingsBlock& block) {
    DeviceSettings& s = m_ChosenDeviceSettings;
    s.windowed = block.windowed ? TRUE : FALSE;
    s.fullscreenDisplayMode.Width = block.fullScreenWidth;
    s.fullscreenDisplayMode.Height = block.fullScreenHeight;
    s.fullscreenDisplayMode.RefreshRate = block.fullScreenRefreshRate;
    s.fullscreenDisplayMode.Format = static_cast<D3DFORMAT>(block.fullScreenFormat);
    s.fullscreenMultisampleType = static_cast<D3DMULTISAMPLE_TYPE>(block.fullScreenMultisample);
    s.windowedMultisampleType = static_cast<D3DMULTISAMPLE_TYPE>(block.windowedMultisample);
    m_Settings.quality = block.quality;
}

// Stage 1: the resolution and sample lists for the window or full-screen choice.
void CAquariumApp::FillDisplayLists() {
    // The check box decides which mode the lists describe, and m_bDisplayWindowedChoice records
    // that decision for the later stages. Nothing in m_ChosenDeviceSettings is changed here.
    const DeviceSettings& s = m_ChosenDeviceSettings;
    const int32_t capacity = static_cast<int32_t>(sizeof m_szListText / sizeof m_szListText[0]);
    WCHAR row[kRowChars];
    const DeviceCombo* source = nullptr;
    D3DFORMAT depth = D3DFMT_UNKNOWN;
    // Element 0 is a placeholder, since list rows count from 1 and 0 means no selection. Row r of
    // the list is then element r of the vector, without any offset.
    m_DisplayResolutionRows.assign(1, D3DDISPLAYMODE{});
    m_DisplayRefreshRows.assign(1, 0);

    if (m_DialogControl.GetControlValue(m_nDlgDisplaySettings, "IDC_CHECK_FULL_SCREEN", false) == 1) {
        m_bDisplayWindowedChoice = false;
        RowText text(m_szListText, capacity);
        int32_t selected = 0;
        if (const AdapterRecord* adapter = s.fullscreenAdapter) {
            for (UINT i = 0; i < adapter->displayModes.Count(); ++i) {
                const D3DDISPLAYMODE mode = ValueAt<D3DDISPLAYMODE>(adapter->displayModes, i);
                if (mode.Format != s.fullscreenDisplayMode.Format) continue;
                // Only the last row taken is compared, so modes of one size merge when they follow
                // each other. 800 by 600 at 60 and 75 Hz followed by 1024 by 768 at 60 Hz gives
                // two rows. The size test keeps placeholder row 0 out of the comparison.
                if (m_DisplayResolutionRows.size() > 1 && SameSize(mode, m_DisplayResolutionRows.back())) continue;
                win32::FormatW(row, kRowChars, u"%d by %d", static_cast<int32_t>(mode.Width),
                               static_cast<int32_t>(mode.Height));
                // The text is extended before the vector, and a row that does not fit ends the
                // loop. The other order could leave the vector with an entry the list does not
                // show.
                if (!text.Add(row)) break;
                m_DisplayResolutionRows.push_back(mode);
                // The stored full-screen size is selected whenever it is listed, also from a window.
                if (!selected && SameSize(mode, s.fullscreenDisplayMode)) selected = text.Rows();
            }
        }
        // Without a match the last listed row is selected. An empty list gives 0, which the
        // readers of the row treat as no choice.
        if (!selected) selected = text.Rows();
        // Stage 3 compares the list with this value. Recording the row set here keeps the
        // program's own selection from looking like a click by the user.
        m_nDisplayLastResolutionRow = selected;
        m_DialogControl.SetControlText(m_nDlgDisplaySettings, "IDC_RESOLUTION_LIST", m_szListText);
        m_DialogControl.SetControlValue(m_nDlgDisplaySettings, "IDC_RESOLUTION_LIST", selected);
        m_DialogControl.EnableControl(m_nDlgDisplaySettings, "IDC_RESOLUTION_LIST", true);
        m_DialogControl.EnableControl(m_nDlgDisplaySettings, "IDC_REFRESH_RATE_LIST", true);
        // The sample types and their conflicts come from the combination belonging to the shown
        // mode, and must be paired with the depth format of that same mode.
        source = s.fullscreenCombo;
        depth = s.fullscreenDepthStencilFormat;
    } else {
        m_bDisplayWindowedChoice = true;
        m_DialogControl.SetControlText(m_nDlgDisplaySettings, "IDC_RESOLUTION_LIST", u"");
        m_DialogControl.SetControlText(m_nDlgDisplaySettings, "IDC_REFRESH_RATE_LIST", u"");
        m_DialogControl.EnableControl(m_nDlgDisplaySettings, "IDC_RESOLUTION_LIST", false);
        m_DialogControl.EnableControl(m_nDlgDisplaySettings, "IDC_REFRESH_RATE_LIST", false);
        source = s.windowedCombo;
        depth = s.windowedDepthStencilFormat;
    }

    m_DisplaySampleRows.assign(1, D3DMULTISAMPLE_NONE);
    // This starts the shared m_szListText afresh, so the resolution text has to be handed to its
    // control before this point.
    RowText text(m_szListText, capacity);
    WCHAR format[512];
    // The loaded string serves as the format for every sample row and receives the sample type as
    // its integer argument.
    LoadLanguageString(23, format);
    const D3DMULTISAMPLE_TYPE chosen = s.windowed ? s.windowedMultisampleType : s.fullscreenMultisampleType;
    int32_t selected = 0;
    if (source) {
        for (UINT i = 0; i < source->multisampleTypes.Count(); ++i) {
            const D3DMULTISAMPLE_TYPE type = ValueAt<D3DMULTISAMPLE_TYPE>(source->multisampleTypes, i);
            // A type is left out only if it conflicts with the depth format in use. A conflict
            // listed for another depth format does not matter, and the search stops at the first
            // matching pair.
            bool conflict = false;
            for (UINT c = 0; c < source->dsmsConflicts.Count() && !conflict; ++c) {
                const DSMSConflict pair = ValueAt<DSMSConflict>(source->dsmsConflicts, c);
                conflict = pair.depthStencilFormat == depth && pair.multisampleType == type;
            }
            if (conflict) continue;
            win32::FormatW(row, kRowChars, format, static_cast<int32_t>(type));
            if (!text.Add(row)) break;
            m_DisplaySampleRows.push_back(type);
            if (!selected && type == chosen) selected = text.Rows();
        }
    }
    // As with the resolutions, the last row is the fallback and 0 stands for an empty list.
    if (!selected) selected = text.Rows();
    m_DialogControl.SetControlText(m_nDlgDisplaySettings, "IDC_SAMPLES_LIST", m_szListText);
    m_DialogControl.SetControlValue(m_nDlgDisplaySettings, "IDC_SAMPLES_LIST", selected);
}

// Stage 2: the refresh rates of the selected resolution.
void CAquariumApp::FillRefreshRateList() {
    const DeviceSettings& s = m_ChosenDeviceSettings;
    // Row 0 is again a placeholder. Resetting the vector first also drops the rates of the
    // resolution selected before, even when no new row follows.
    m_DisplayRefreshRows.assign(1, 0);
    const int32_t resolutionRow = m_DialogControl.GetControlValue(m_nDlgDisplaySettings, "IDC_RESOLUTION_LIST", false);
    RowText text(m_szListText, static_cast<int32_t>(sizeof m_szListText / sizeof m_szListText[0]));
    int32_t selected = 0;
    const AdapterRecord* adapter = s.fullscreenAdapter;
    // The row is read back from the control, so it is checked against the vector before use. Row 0
    // or a row past the end leads to an empty rate list.
    if (adapter && resolutionRow >= 1 && resolutionRow < static_cast<int32_t>(m_DisplayResolutionRows.size())) {
        const D3DDISPLAYMODE size = m_DisplayResolutionRows[resolutionRow];
        WCHAR row[kRowChars];
        for (UINT i = 0; i < adapter->displayModes.Count(); ++i) {
            const D3DDISPLAYMODE mode = ValueAt<D3DDISPLAYMODE>(adapter->displayModes, i);
            if (mode.Format != s.fullscreenDisplayMode.Format || !SameSize(mode, size)) continue;
            // A rate equal to the last one taken is skipped, so neighbouring duplicates give one
            // row. The size test again keeps the placeholder 0 from being compared.
            if (m_DisplayRefreshRows.size() > 1 && mode.RefreshRate == m_DisplayRefreshRows.back()) continue;
            win32::FormatW(row, kRowChars, u"%d Hz", static_cast<int32_t>(mode.RefreshRate));
            if (!text.Add(row)) break;
            m_DisplayRefreshRows.push_back(mode.RefreshRate);
            // The stored rate is looked up only when the program already runs in full screen.
            // Coming from a window, rates listed as 60, 75 and 85 Hz lead to row 3 through the
            // fallback below.
            if (!selected && !s.windowed && mode.RefreshRate == s.fullscreenDisplayMode.RefreshRate)
                selected = text.Rows();
        }
    }
    if (!selected) selected = text.Rows();
    m_DialogControl.SetControlText(m_nDlgDisplaySettings, "IDC_REFRESH_RATE_LIST", m_szListText);
    m_DialogControl.SetControlValue(m_nDlgDisplaySettings, "IDC_REFRESH_RATE_LIST", selected);
}

// Reopens the device with m_ChosenDeviceSettings, which the caller must have filled in first. On
// failure the method itself pops the calling state and returns false, so the caller has to return
// at once without changing its stage or pushing another state.
bool CAquariumApp::ResetDisplayDevice() {
    DeviceSettings& s = m_ChosenDeviceSettings;
    m_bShowCursorWhenFullscreen = false;
    // OpenDevice runs after this, so the window flag must already match the mode that is about to
    // be opened.
    m_bWindowed = s.windowed != 0;
    // The frame that runs this began its scene on the device released here.
    m_bDeviceSwitchedThisFrame = true;
    ReleaseDevice();
    const HRESULT hr = OpenDevice();
    if (SUCCEEDED(hr)) {
        // If frames are not moving, a single step is requested. The timer is started and then
        // stopped, in this order, so that it ends up stopped again.
        if (!m_bFrameMoving) {
            m_bSingleStep = true;
            ControlTimer(TC_START);
            ControlTimer(TC_STOP);
        }
        m_bShowCursorWhenFullscreen = true;
        return true;
    }

    // Lack of video memory keeps its own code; any other failure is reported as a failed reset.
    const HRESULT code = hr == D3DERR_OUTOFVIDEOMEMORY ? hr : E_FW_RESETFAILED;
    // A failed full-screen switch is turned back into window mode before the message appears, and
    // the window gets its stored bounds. Both the flag and the chosen settings are changed, so
    // that they agree.
    if (!m_bWindowed) {
        m_bWindowed = true;
        s.windowed = TRUE;
        AdjustWindowForMode();
        if (m_hWnd)
            SetWindowPos(m_hWnd, HWND_NOTOPMOST, m_rcWindowBounds.left, m_rcWindowBounds.top,
                         m_rcWindowBounds.right - m_rcWindowBounds.left, m_rcWindowBounds.bottom - m_rcWindowBounds.top,
                         SWP_SHOWWINDOW);
    }
    m_bShowCursorWhenFullscreen = true;
    // The fatal message would close the window at once, inside this frame and its game state; the close
    // is posted instead, so that it runs after the frame.
    const HWND window = m_hWnd;
    // The handle is cleared only while the message is shown. The local copy restores it afterwards
    // and is the target of the posted close.
    m_hWnd = nullptr;
    ShowErrorMessage(code, MSGERR_APPMUSTEXIT);
    m_hWnd = window;
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    ReturnGameState(0);
    return false;
}

// The stage is a member reached by reference, so it survives from frame to frame and is reset only
// on the first call after a push. A pushed fade becomes the top state and receives the following
// dispatches; the stage set beside the push runs once the fade has returned.
void CAquariumApp::DisplaySettings(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::DisplaySettings;
    int32_t& stage = m_nDisplaySettingsStage;
    DeviceSettings& s = m_ChosenDeviceSettings;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }

    switch (stage) {
        case 0: {
            // Any stored value other than 0 or 1 selects the third button, so exactly one button
            // is set even for an unexpected number.
            const int32_t quality = m_Settings.quality == 0 ? 0 : m_Settings.quality == 1 ? 1 : 2;
            for (int32_t n = 0; n < 3; ++n)
                m_DialogControl.SetControlValue(m_nDlgDisplaySettings, kQualityButtons[n], n == quality ? 1 : 0);
            m_DialogControl.SetControlValue(m_nDlgDisplaySettings, "IDC_CHECK_FULL_SCREEN", s.windowed ? 0 : 1);
            // This copy is what a rejected change goes back to. It is taken in stage 0 and not in
            // stage 1, which runs again each time the full-screen box changes.
            GetEffectSwitches(m_DisplaySettingsSwitches);
            for (int32_t i = 0; i < 4; ++i)
                m_DialogControl.SetControlValue(m_nDlgDisplaySettings, kEffectBoxes[i],
                                                m_DisplaySettingsSwitches[i] ? 1 : 0);
            SetStateStage(self, &stage, 1);
            break;
        }

        case 1:
            FillDisplayLists();
            m_DialogControl.ShowDialog(m_nDlgDisplaySettings, 0.5f);
            m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
            SetStateStage(self, &stage, 2);
            break;

        case 2:
            // For a window the rate list was already emptied and disabled by FillDisplayLists.
            if (!m_bDisplayWindowedChoice) FillRefreshRateList();
            SetStateStage(self, &stage, 3);
            break;

        case 3: {
            const bool fullScreenBox = m_DialogControl.GetControlValue(m_nDlgDisplaySettings, "IDC_CHECK_FULL_SCREEN",
                                                                       false) == 1;
            // The two flags have opposite meanings, so equal values mean that the box has changed.
            // If the lists were built for a window (true) and the box is now ticked (true), stage
            // 1 must rebuild them.
            if (fullScreenBox == m_bDisplayWindowedChoice) {
                SetStateStage(self, &stage, 1);
                break;
            }
            const int32_t resolutionRow = m_DialogControl.GetControlValue(m_nDlgDisplaySettings, "IDC_RESOLUTION_LIST",
                                                                          false);
            if (resolutionRow != m_nDisplayLastResolutionRow) {
                // The new row is remembered before the rates are refilled. Otherwise stage 3 would
                // see the same difference again and keep jumping back to stage 2.
                m_nDisplayLastResolutionRow = resolutionRow;
                SetStateStage(self, &stage, 2);
                break;
            }
            bool cancel = false;
            if (OptionClicked(m_nDlgDisplaySettings, "IDC_CANCEL")) {
                PlaySoundEffect(SFX_CANCEL);
                cancel = true;
            } else if (UpdateBackButton(false)) {
                cancel = true;
            }
            // The controls are not copied into the settings before stage 4, so leaving here has no
            // device or effect change to undo.
            if (cancel) {
                SaveSettings();
                m_DialogControl.HideDialog(m_nDlgDisplaySettings, 0.5f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
                ReturnGameState(0);
            } else if (OptionClicked(m_nDlgDisplaySettings, "IDC_ACCEPT")) {
                PlaySoundEffect(SFX_GO);
                m_DialogControl.HideDialog(m_nDlgDisplaySettings, 0.5f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
                // The fade is only placed on the stack here. Stage 4 therefore runs after it, when
                // the picture has gone dark.
                PushGameState(&CAquariumApp::FadeOut, -1);
                SetStateStage(self, &stage, 4);
            } else if (OptionClicked(m_nDlgDisplaySettings, "IDC_DEFAULT")) {
                PlaySoundEffect(SFX_GO);
                m_DialogControl.HideDialog(m_nDlgDisplaySettings, 0.5f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
                // The defaults are written into the copy, not into the live switches, because
                // stage -1 applies the copy. This path skips stage 4 and its question, and ends
                // with the dialog loaded again from the defaults.
                for (BYTE& on : m_DisplaySettingsSwitches) on = 1;
                ApplyDisplayBlock(m_Settings.defaultDisplay);
                PushGameState(&CAquariumApp::FadeOut, -1);
                SetStateStage(self, &stage, -1);
            }
            break;
        }

        case 4: {
            // The view stays blank while the device and the scene are replaced. The former mode is
            // kept for stage 5 to put back.
            m_nDisplayKeptViewMode = m_nViewMode;
            m_nViewMode = VIEW_BLANK;
            BYTE switches[4];
            for (int32_t i = 0; i < 4; ++i)
                switches[i] = m_DialogControl.GetControlValue(m_nDlgDisplaySettings, kEffectBoxes[i], false) == 1 ? 1
                                                                                                                  : 0;
            SetEffectSwitches(switches);

            // The current settings must be saved before the code below overwrites them. They are
            // what a refusal or the timeout returns to.
            DisplaySettingsBlock& previous = m_Settings.previousDisplay;
            previous.windowed = s.windowed ? 1 : 0;
            previous.fullScreenWidth = s.fullscreenDisplayMode.Width;
            previous.fullScreenHeight = s.fullscreenDisplayMode.Height;
            previous.fullScreenRefreshRate = s.fullscreenDisplayMode.RefreshRate;
            previous.fullScreenFormat = static_cast<DWORD>(s.fullscreenDisplayMode.Format);
            previous.fullScreenMultisample = static_cast<DWORD>(s.fullscreenMultisampleType);
            previous.windowedMultisample = static_cast<DWORD>(s.windowedMultisampleType);
            previous.quality = m_Settings.quality;

            // Two buttons are enough to test: if neither the first nor the second is set, the
            // value stays 2.
            m_Settings.quality = 2;
            for (int32_t n = 0; n < 2; ++n)
                if (m_DialogControl.GetControlValue(m_nDlgDisplaySettings, kQualityButtons[n], false) == 1) {
                    m_Settings.quality = n;
                    break;
                }

            // Turns a control's value into a usable row, or 0. With three listed rows the vector
            // has four elements, so 1 to 3 pass, while 0 and 4 both give 0.
            auto rowOf = [this](const char* list, size_t rows) {
                const int32_t row = m_DialogControl.GetControlValue(m_nDlgDisplaySettings, list, false);
                return row >= 1 && static_cast<size_t>(row) < rows ? row : 0;
            };
            const int32_t sampleRow = rowOf("IDC_SAMPLES_LIST", m_DisplaySampleRows.size());
            if (m_bDisplayWindowedChoice) {
                if (sampleRow) s.windowedMultisampleType = m_DisplaySampleRows[sampleRow];
            } else {
                // A list without rows leaves its part of the chosen settings as it is.
                if (const int32_t r = rowOf("IDC_RESOLUTION_LIST", m_DisplayResolutionRows.size()))
                    s.fullscreenDisplayMode = m_DisplayResolutionRows[r];
                // The rate must come after the resolution, because the assignment above copies a
                // whole mode with the rate of its first listed entry. If that entry has 60 Hz and
                // the user picked 75, the reverse order would end at 60.
                if (const int32_t r = rowOf("IDC_REFRESH_RATE_LIST", m_DisplayRefreshRows.size()))
                    s.fullscreenDisplayMode.RefreshRate = m_DisplayRefreshRows[r];
                if (sampleRow) s.fullscreenMultisampleType = m_DisplaySampleRows[sampleRow];
            }
            s.windowed = m_bDisplayWindowedChoice ? TRUE : FALSE;
            // After a failure the program ends: the state is popped and nothing more is touched.
            if (!ResetDisplayDevice()) return;

            // The scene is built only after the new device has opened.
            BuildTankScene(true);
            m_fDisplayCountdown = kKeepSeconds;
            m_bDisplayFirstFrame = true;
            LoadLanguageString(109, m_szMessageTitle);
            m_DialogControl.SetControlText(m_nDlgMsgBoxYesNo, "IDC_TITLE", m_szMessageTitle);
            // The same buffer carries first the title and then the question, so the title is
            // handed over before this second load.
            LoadLanguageString(110, m_szMessageTitle);
            m_DialogControl.SendDibMessage(m_nDlgMsgBoxYesNo, "IDC_TEXT", EDibMsg_Text_SetWordBreak, 1, 0, 0);
            m_DialogControl.SetControlText(m_nDlgMsgBoxYesNo, "IDC_TEXT", m_szMessageTitle);
            m_DialogControl.HideDialog(m_nDlgDisplaySettings, 0.5f);
            m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
            m_DialogControl.ShowDialog(m_nDlgMsgBoxYesNo, 0.5f);
            SetStateStage(self, &stage, 5);
            break;
        }

        case 5:
            m_nViewMode = m_nDisplayKeptViewMode;
            // The first frame only starts the fade-in and leaves. The ten seconds begin when this
            // state is dispatched again after the fade, so the fade takes nothing from the user's
            // time.
            if (m_bDisplayFirstFrame) {
                PushGameState(&CAquariumApp::FadeIn, -1);
                m_bDisplayFirstFrame = false;
                break;
            }
            // Frame time only: the rebuilt scene's warm-up seconds go to the tank controller's first frame,
            // never into the frame time, so they neither count nor hold the countdown up.
            m_fDisplayCountdown -= m_fFrameDelta;
            // The yes button is tested before the countdown, so an answer in the very frame in
            // which the time runs out still keeps the settings.
            if (OptionClicked(m_nDlgMsgBoxYesNo, "IDC_01")) {
                SaveSettings();
                m_DialogControl.HideDialog(m_nDlgMsgBoxYesNo, 0.5f);
                // After this pop, m_nGameStateTop points at the state below, and that is the
                // handler the following test looks at.
                ReturnGameState(0);
                // In the aquarium the settings menu below ends too; any other state below (the main screen,
                // after its slow-computer hint) stays, so that its own save point is kept.
                if (!m_bDemoUser && m_GameStates[m_nGameStateTop].handler == &CAquariumApp::Settings)
                    ReturnGameState(0);
            } else if (OptionClicked(m_nDlgMsgBoxYesNo, "IDC_02") || m_fDisplayCountdown <= 0.0f) {
                m_DialogControl.HideDialog(m_nDlgMsgBoxYesNo, 0.5f);
                // This restores the stored values only. The device is still in the rejected mode
                // until stage -1 runs after the fade.
                ApplyDisplayBlock(m_Settings.previousDisplay);
                PushGameState(&CAquariumApp::FadeOut, -1);
                SetStateStage(self, &stage, -1);
            }
            break;

        case -1:
            // After a refusal the copy holds the switches from stage 0; after the default button
            // it holds all ones.
            SetEffectSwitches(m_DisplaySettingsSwitches);
            // Stage 5 has already put the real view mode back, so the value kept here is not the
            // blank one from stage 4.
            m_nDisplayKeptViewMode = m_nViewMode;
            m_nViewMode = VIEW_BLANK;
            if (!ResetDisplayDevice()) return;
            BuildTankScene(true);
            SetStateStage(self, &stage, -2);
            break;

        default:  // -2
            PushGameState(&CAquariumApp::FadeIn, -1);
            m_nViewMode = m_nDisplayKeptViewMode;
            // Going back to stage 0 reloads every control and takes a new copy of the switches, so
            // the dialog shows what is now in force once the fade-in has returned.
            SetStateStage(self, &stage, 0);
            break;
    }
}

#endif  // AQUA_SCREENSAVER_BUILD
