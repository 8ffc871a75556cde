// SwitchesMode: the tank's main light, its colour, and while it is off the lights of the main lights
// and decorations one by one, at most two light markers lit at a time.
#include "AquariumApp.h"
#include "Journal.h"
#include "tank/ModelCategory.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"
#include "win32/format.h"

namespace {

// Runs the switches dialog as a small state machine that SwitchesMode advances call by call. Stage
// 0 fills the controls and the row list, stage 1 writes the ticked colour into the tank and
// recomputes what is shown and enabled, and stage 2 watches the controls and falls back to stage 1
// after a change. The tank's condition block holds the settings; ApplyMainLight copies those of
// the main light to the renderer. The rows are plain pointers to the tank's own records, so they
// are usable only while those records live.
constexpr int32_t kMaxLitMarkers = 2;
const char* const kColourBoxes[3] = {"IDC_CHECK_LIGHT_1", "IDC_CHECK_LIGHT_2", "IDC_CHECK_LIGHT_3"};

// Folds a stored colour into a box index from 0 to 2: 0 and 1 map to themselves and anything else,
// such as 7 or -1, becomes 2, so there is always one chosen box.
int32_t ColourIndex(int32_t colour) { return colour == 0 ? 0 : colour == 1 ? 1 : 2; }

}  // namespace

// Counts the light markers on the model that draws the record. A decoration is found through its
// instance id, so one that is not in the scene (id below 0) counts 0, as does a record of another
// category or a model without markers.
int32_t CAquariumApp::LightMarkersOf(const ObjectRecord* record) {
    if (!record || !m_pTankController || !m_pTankController->m_pRenderer) return 0;
    CTankRenderer& renderer = *m_pTankController->m_pRenderer;
    const CBaseTankObject_DX* model = nullptr;
    if (record->category == MODEL_MAIN_LIGHT) {
        model = renderer.GetModel(MODEL_MAIN_LIGHT, 0);
    } else if (record->category == MODEL_BASIC && record->instanceId >= 0) {
        const ObjectInstance* instance = renderer.FindBasicInstance(record->instanceId);
        model = instance ? instance->model : nullptr;
    }
    return model && model->m_pMarkers ? static_cast<int32_t>(model->m_pMarkers->lights.size()) : 0;
}

void CAquariumApp::ApplyMainLight() {
    TankRecord* tank = m_pCurrentUser ? m_pCurrentUser->currentTank : nullptr;
    if (!tank || !m_pTankController || !m_pTankController->m_pRenderer) return;
    m_pTankController->m_pRenderer->m_bLightOn = tank->condition.lightOn;
    m_pTankController->m_pRenderer->m_nLightColour = tank->condition.lightColor;
}

void CAquariumApp::SwitchesBuildList() {
    TankRecord* tank = m_pCurrentUser ? m_pCurrentUser->currentTank : nullptr;
    m_SwitchRows.clear();
    if (tank) {
        // Main lights are listed unconditionally, decorations only when their model has at least
        // one light. The scene must hold the decorations by now, because the count comes from the
        // live instance.
        for (auto& light : tank->mainLights) m_SwitchRows.push_back(light.get());
        for (auto& object : tank->objects)
            if (object->category == MODEL_BASIC && LightMarkersOf(object.get()) > 0)
                m_SwitchRows.push_back(object.get());
    }
    m_szListText[0] = 0;
    if (m_SwitchRows.empty()) {
        LoadLanguageString(9, m_szListText);
    } else {
        size_t used = 0;
        const size_t cap = sizeof m_szListText / sizeof m_szListText[0];
        for (size_t i = 0; i < m_SwitchRows.size(); ++i) {
            const int written = win32::FormatW(m_szListText + used, cap - used, i == 0 ? u"%s" : u"\n%s",
                                               static_cast<const WCHAR*>(m_SwitchRows[i]->name));
            // A negative result ends the list with the names written so far; it must not be added
            // to used, which is the offset of the next write.
            if (written < 0) break;
            used += static_cast<size_t>(written);
        }
    }
    m_nSwitchRowCount = static_cast<int32_t>(m_SwitchRows.size());
    m_DialogControl.SetControlText(m_nDlgSwitches, "IDC_LIGHT_LIST", m_szListText);
    // List rows count from 1 while m_SwitchRows counts from 0, so row 1 is m_SwitchRows[0].
    m_nSwitchRow = 1;
    m_DialogControl.SetControlValue(m_nDlgSwitches, "IDC_LIGHT_LIST", m_nSwitchRow);
}

void CAquariumApp::SwitchesApply() {
    TankRecord* tank = m_pCurrentUser->currentTank;
    TankConditionBlock& c = tank->condition;
    int32_t values[3];
    for (int32_t i = 0; i < 3; ++i) values[i] = m_DialogControl.GetControlValue(m_nDlgSwitches, kColourBoxes[i], false);
    // With no box ticked, as after unticking the current one, lightColor keeps its value and the
    // loop further down ticks its box again.
    for (int32_t i = 0; i < 3; ++i) {
        if (values[i] > 0) {
            c.lightColor = i;
            break;
        }
    }
    ApplyMainLight();
    const int32_t chosen = ColourIndex(c.lightColor);
    for (int32_t i = 0; i < 3; ++i) {
        m_DialogControl.SetControlValue(m_nDlgSwitches, kColourBoxes[i], i == chosen ? 1 : 0);
        // What the boxes show now is what the next frame compares with.
        m_nSwitchColourValues[i] = i == chosen ? 1 : 0;
    }

    // The colour can be chosen only while the main light is on; the list, its switch and the
    // counter show only while it is off.
    const bool lightOn = c.lightOn != 0;
    for (const char* box : kColourBoxes) m_DialogControl.EnableControl(m_nDlgSwitches, box, lightOn);
    m_DialogControl.ShowControl(m_nDlgSwitches, "IDC_LIGHT_LIST", !lightOn);
    m_DialogControl.ShowControl(m_nDlgSwitches, "IDC_ON_OFF", !lightOn);
    m_DialogControl.ShowControl(m_nDlgSwitches, "IDC_LIGHT_COUNT", !lightOn);
    if (!lightOn) {
        m_DialogControl.EnableControl(m_nDlgSwitches, "IDC_LIGHT_LIST", true);
        m_DialogControl.EnableControl(m_nDlgSwitches, "IDC_LIGHT_COUNT", true);
        m_nSwitchLitMarkers = 0;
        m_nSwitchRowMarkers = 0;
        // Stays -1 when the chosen row matches no record, as with an empty list; SwitchesInteract
        // then ignores the on/off button.
        m_nSwitchRowIndex = -1;
        for (size_t i = 0; i < m_SwitchRows.size(); ++i) {
            const int32_t markers = LightMarkersOf(m_SwitchRows[i]);
            if (m_SwitchRows[i]->switchedOn) m_nSwitchLitMarkers += markers;
            if (static_cast<int32_t>(i) + 1 == m_nSwitchRow) {
                m_nSwitchRowIndex = static_cast<int32_t>(i);
                m_nSwitchRowMarkers = markers;
            }
        }
        WCHAR format[512] = {}, text[512] = {};
        LoadLanguageString(56, format);
        win32::FormatW(text, 512, format, m_nSwitchLitMarkers, kMaxLitMarkers);
        m_DialogControl.SetControlText(m_nDlgSwitches, "IDC_LIGHT_COUNT", text);
        const ObjectRecord* selected = m_nSwitchRowIndex >= 0 ? m_SwitchRows[size_t(m_nSwitchRowIndex)] : nullptr;
        // A lit row can be switched off at any count. A dark one must fit under the limit: with 1
        // marker lit, a row of 1 gives 2 and is allowed, a row of 2 gives 3 and is not.
        const bool canSwitch = selected &&
                               (selected->switchedOn || m_nSwitchLitMarkers + m_nSwitchRowMarkers <= kMaxLitMarkers);
        m_DialogControl.EnableControl(m_nDlgSwitches, "IDC_ON_OFF", canSwitch);
    }
    m_DialogControl.InvalidateDialog(m_nDlgSwitches);
    m_DialogControl.RefreshAllDialogs();
}

void CAquariumApp::SwitchesInteract() {
    const GameStateHandler self = &CAquariumApp::SwitchesMode;
    TankRecord* tank = m_pCurrentUser->currentTank;
    TankConditionBlock& c = tank->condition;
    bool changed = false;
    // The colour boxes act as one choice.
    for (int32_t i = 0; i < 3 && !changed; ++i) {
        // A box that differs from its last shown value is the one just clicked; the others are
        // cleared so that SwitchesApply finds at most one ticked.
        if (m_DialogControl.GetControlValue(m_nDlgSwitches, kColourBoxes[i], false) == m_nSwitchColourValues[i])
            continue;
        for (int32_t j = 0; j < 3; ++j)
            if (j != i) m_DialogControl.SetControlValue(m_nDlgSwitches, kColourBoxes[j], 0);
        changed = true;
    }
    // Each test is skipped once something has changed, so one call handles one change and a light
    // just switched on is not tested for switching off in the same pass.
    if (!changed && !c.lightOn && m_DialogControl.GetControlValue(m_nDlgSwitches, "IDC_RADIO1", false) > 0) {
        c.lightOn = 1;
        ApplyMainLight();
        changed = true;
    }
    if (!changed && c.lightOn && m_DialogControl.GetControlValue(m_nDlgSwitches, "IDC_RADIO2", false) > 0) {
        c.lightOn = 0;
        ApplyMainLight();
        changed = true;
    }
    if (!changed) {
        if (m_pTankController && m_pTankController->m_pEngine) {
            sim::CTankState& s = m_pTankController->m_pEngine->State();
            s.bubblesOn = c.bubblesOn;
            s.filterOn = c.filterOn;
            s.timersOn = c.timersOn;
        }
        const int32_t row = m_DialogControl.GetControlValue(m_nDlgSwitches, "IDC_LIGHT_LIST", false);
        if (row != m_nSwitchRow) {
            m_nSwitchRow = row;
            changed = true;
        } else if (m_DialogControl.GetControlValue(m_nDlgSwitches, "IDC_ON_OFF", false) > 0 && m_nSwitchRowIndex >= 0 &&
                   m_nSwitchRowIndex < static_cast<int32_t>(m_SwitchRows.size())) {
            ObjectRecord* record = m_SwitchRows[size_t(m_nSwitchRowIndex)];
            record->switchedOn = record->switchedOn == 0 ? 1 : 0;
            if (m_pTankController) m_pTankController->MoveObject(record->instanceId, record);
            changed = true;
        }
    }
    if (changed) SetStateStage(self, &m_nSwitchesStage, 1);

    if (UpdateBackButton(false)) {
        SaveSettings();
        m_DialogControl.HideDialog(m_nDlgSwitches, 0.5f);
        m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
        ReturnGameState(0);
    }
}

void CAquariumApp::SwitchesMode(bool firstTime, bool childReturned) {
    (void)childReturned;
    const GameStateHandler self = &CAquariumApp::SwitchesMode;
    if (firstTime) {
        m_nSwitchesStage = 0;
        LogStateFirstTime(self);
    }
    m_nViewMode = VIEW_TANK;
    // Checked on every call, which is why SwitchesApply and SwitchesInteract use the user and the
    // tank without a test of their own.
    if (!m_pCurrentUser || !m_pCurrentUser->currentTank) {
        ReturnGameState(0);
        return;
    }
    TankConditionBlock& c = m_pCurrentUser->currentTank->condition;
    switch (m_nSwitchesStage) {
        case 0: {
            const int32_t chosen = ColourIndex(c.lightColor);
            for (int32_t i = 0; i < 3; ++i)
                m_DialogControl.SetControlValue(m_nDlgSwitches, kColourBoxes[i], i == chosen ? 1 : 0);
            m_DialogControl.SetControlValue(m_nDlgSwitches, c.lightOn ? "IDC_RADIO1" : "IDC_RADIO2", 1);
            m_DialogControl.SetControlValue(m_nDlgSwitches, c.lightOn ? "IDC_RADIO2" : "IDC_RADIO1", 0);
            m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
            m_DialogControl.ShowDialog(m_nDlgSwitches, 0.5f);
            // Must come before stage 1, which reads the rows and the selected row set here.
            SwitchesBuildList();
            SetStateStage(self, &m_nSwitchesStage, 1);
            break;
        }
        case 1:
            SwitchesApply();
            SetStateStage(self, &m_nSwitchesStage, 2);
            break;
        default: SwitchesInteract(); break;
    }
}
