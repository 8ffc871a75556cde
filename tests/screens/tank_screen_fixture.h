// The started program with a user of our own whose tank is made from the program folder's content, and
// the helpers that the main and placement screens' tests share: catalogue entries by file name, object
// records, and screen positions of points in the tank.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "d3dx9/math_functions.h"
#include "screen_fixture.h"
#include "tank/ModelCategory.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"
#include "win32/utf.h"

class TankScreenFixture : public ScreenFixture {
protected:
    // Starts the program and loads the catalogues from the program folder.
    void StartProgram() {
        Start();
        app->ChangeToEXEPath();
        if (app->m_TankCatalogue.empty()) app->LoadCatalogues();
        ASSERT_FALSE(app->m_TankCatalogue.empty());
        ASSERT_FALSE(app->m_FishCatalogue.empty());
        // An empty state under the screens under test, so that the title never runs.
        app->PushGameState(&CAquariumApp::EmptyGameState, -1);
    }

    // The catalogue entry whose path ends with fileName.
    static CatalogueEntry* Entry(CatalogueList& list, const std::string& fileName) {
        const std::u16string name = win32::Utf8ToUtf16(fileName);
        for (auto& e : list) {
            const std::u16string path(e->path);
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
                return e.get();
        }
        return nullptr;
    }
    CatalogueEntry* Object(const std::string& fileName) { return Entry(app->m_ObjectCatalogue, fileName); }

    // A user of our own with one tank (id 1) of the smaller tank type, floor and background 1, made
    // current in place of any user the program holds.
    UserRecord* MakeUser(int32_t fishCount) {
        app->ReleaseCurrentUser();
        auto user = std::make_unique<UserRecord>();
        std::char_traits<char16_t>::copy(user->name, u"Tester", 7);
        user->tokens = 1000;
        user->firstVisitDone = 1;
        user->clock.wYear = 2024;
        AddTank(user.get(), 1);
        user->currentTankId = 1;
        user->currentTank = user->tanks.front().get();
        for (int32_t i = 0; i < fishCount; ++i) {
            auto fish = std::make_unique<FishRecord>();
            fish->speciesId = app->m_FishCatalogue.front()->id;
            fish->fresh = 1;
            fish->agePercent = 101;
            fish->adult = 1;
            user->currentTank->fish.push_back(std::move(fish));
        }
        app->m_pCurrentUser = user.release();
        return app->m_pCurrentUser;
    }
    TankRecord* AddTank(UserRecord* user, int32_t id) {
        auto tank = std::make_unique<TankRecord>();
        tank->id = id;
        CatalogueEntry* type = Entry(app->m_TankCatalogue, "tank_60.tnkx");
        tank->catalogueId = type ? type->id : app->m_TankCatalogue.front()->id;
        tank->backgroundNo = 1;
        tank->floorNo = 1;
        tank->condition.waterQuality = 100;
        tank->condition.lightOn = 1;
        tank->condition.filterOn = tank->condition.timersOn = tank->condition.bubblesOn = 1;
        user->tanks.push_back(std::move(tank));
        return user->tanks.back().get();
    }
    // A new object record of a catalogue entry at (x, 0, z).
    static std::unique_ptr<ObjectRecord> Record(const CatalogueEntry* entry, int32_t category, float x, float z) {
        auto r = std::make_unique<ObjectRecord>();
        r->catalogueId = entry->id;
        r->category = category;
        r->x = x;
        r->y = 0.0f;
        r->z = z;
        std::char_traits<char16_t>::copy(r->name, entry->name, std::char_traits<char16_t>::length(entry->name) + 1);
        return r;
    }

    CTankRenderer* Renderer() { return app->m_pTankController->m_pRenderer.get(); }
    UserRecord* User() { return app->m_pCurrentUser; }
    TankRecord* Tank() { return app->m_pCurrentUser->currentTank; }

    // Where a point in the tank is on the screen, through the renderer's view and projection.
    bool ScreenOf(const D3DXVECTOR3& world, int32_t* x, int32_t* y) {
        CTankRenderer* r = Renderer();
        D3DXMATRIX viewProjection;
        D3DXMatrixMultiply(&viewProjection, &r->m_matView, &r->m_matProjection);
        D3DXVECTOR4 clip;
        D3DXVec3Transform(&clip, &world, &viewProjection);
        if (clip.w <= 0.0f) return false;
        const float w = static_cast<float>(r->m_nBackBufferWidth), h = static_cast<float>(r->m_nBackBufferHeight);
        *x = static_cast<int32_t>(std::lround((clip.x / clip.w + 1.0f) * 0.5f * w));
        *y = static_cast<int32_t>(std::lround((1.0f - clip.y / clip.w) * 0.5f * h));
        return true;
    }
    void MoveMouseTo(const D3DXVECTOR3& world) {
        int32_t x = 0, y = 0;
        ASSERT_TRUE(ScreenOf(world, &x, &y));
        MoveMouse(x, y);
    }

    // Frames until the camera stands still (at most three seconds).
    void SettleCamera() {
        for (int32_t i = 0; i < 90 && app->m_pTankController->IsCameraMoving(); ++i) RunFrames(1);
        RunFrames(2);
    }

    // Runs frames until the named state is on top (at most count frames); true when it is.
    bool RunUntilTop(const std::string& state, int32_t count = 120) {
        for (int32_t i = 0; i < count; ++i) {
            if (TopStateName() == state) return true;
            RunFrames(1);
        }
        return TopStateName() == state;
    }

    // How many journal lines equal text.
    size_t JournalCount(const std::string& text) const {
        size_t n = 0;
        for (const std::string& t : JournalTexts()) n += t == text;
        return n;
    }
};
