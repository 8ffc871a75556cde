// The tank-scene bridge: the current user's current tank made into the live scene of the tank
// controller, and single fish and objects added to it.
#include <cstdio>

#include "AquariumApp.h"
#include "CatalogueHeader.h"
#include "Journal.h"
#include "UserData.h"
#include "tank/ModelCategory.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

namespace {

// Opens a content file read-only, hands it to load and closes it; false when it does not open.
template <class Load>
bool WithFile(const WCHAR* path, Load load) {
    FILE* file = _wfopen(path, u"rb");
    if (!file) return false;
    // load only borrows the handle, which is closed right after it returns; its result is passed
    // on as it is.
    const bool ok = load(file);
    fclose(file);
    return ok;
}

// Objects that the controller finds by their instance id (the main light, the filter and the
// autofeeder are single instances).
bool FoundByInstanceId(int32_t category) {
    return category == MODEL_BASIC || category == MODEL_PLANT || category == MODEL_BUBBLE_SOURCE;
}

}  // namespace

// Rebuilds the scene from the tank when none is shown or it is marked dirty, otherwise refreshes
// what is there. With withFish the tank's fish are then added in both cases; a fish that
// AddFishToScene does not accept is moved to the user's storage.
void CAquariumApp::BuildTankScene(bool withFish) {
    UserRecord* user = m_pCurrentUser;
    if (!user || !m_pTankController) return;
    CTankController* tc = m_pTankController.get();
    TankRecord* tank = user->currentTank;

    if (!m_bTankShown || m_bSceneDirty) {
        tc->ResetScene();
        if (tank) {
            if (CatalogueEntry* e = FindCatalogueEntry(m_TankCatalogue, tank->catalogueId))
                WithFile(e->path, [&](FILE* f) { return tc->LoadModel(0, f, MODEL_TANK); });
            if (CatalogueEntry* e = FindFloorOrBackground(true, tank->floorNo))
                WithFile(e->path, [&](FILE* f) { return tc->LoadBackdrop(f, 0, false); });
            if (CatalogueEntry* e = FindFloorOrBackground(false, tank->backgroundNo)) {
                WithFile(e->path, [&](FILE* f) { return tc->LoadBackdrop(f, 1, false); });
                WCHAR reflection[64];
                // The third backdrop slot takes a variant of the background file, and only when
                // its path can be formed.
                if (catalogue::VariantPath(e->path, u"_r.bckx", reflection))
                    WithFile(reflection, [&](FILE* f) { return tc->LoadBackdrop(f, 2, false); });
            }
            const TankConditionBlock& c = tank->condition;
            TankEnvironment env;
            env.envValue0 = 0.0f;
            env.envValue1 = 0.8f;
            env.envValue2 = 1.0f;
            env.envValue3 = 1.4f;
            // waterQuality packs two values: the low byte is the percentage and bit 8 the treated
            // flag. 336 (0x150) gives 80 percent and treated 1.
            env.waterQualityPercent = c.waterQuality & 0xFF;
            env.treated = (c.waterQuality >> 8) & 1;
            env.clock = c.clock;
            env.lightOn = c.lightOn;
            env.lightColor = c.lightColor;
            env.filterOn = c.filterOn;
            env.timersOn = c.timersOn;
            env.bubblesOn = c.bubblesOn;
            env.lifeStepMinutes = 10;
            tc->ApplyTankEnvironment(&env);
            for (auto& o : tank->objects) AddObjectToScene(o.get());
            for (auto& o : tank->plants) AddObjectToScene(o.get());
            for (auto& o : tank->mainLights) AddObjectToScene(o.get());
        }
    } else if (tank) {
        // Fish are added again further down, so those of the kept scene must leave first or they
        // would be there twice.
        if (withFish)
            for (auto& f : tank->fish) tc->RemoveFish(f->engineFishId, f.get());
        for (RecordList<ObjectRecord>* list : {&tank->objects, &tank->plants}) {
            for (auto& o : *list) {
                o->opacity = 1.0f;
                // An object that never got into the scene has no instance to move.
                if (o->instanceId == -1 && FoundByInstanceId(o->category)) continue;
                tc->MoveObject(o->instanceId, o.get());
            }
        }
    }

    bool movedToStorage = false;
    if (withFish && tank) {
        // The index moves on only when a fish is accepted. If the fish at 1 of three fails, it
        // goes to storage, erase closes the gap and the old third fish is now at 1, to be tried
        // next.
        for (size_t i = 0; i < tank->fish.size();) {
            if (AddFishToScene(tank->fish[i].get())) {
                ++i;
                continue;
            }
            // Ownership moves to storage before the emptied slot is erased, so the record
            // survives.
            user->storageFish.push_back(std::move(tank->fish[i]));
            tank->fish.erase(tank->fish.begin() + static_cast<std::ptrdiff_t>(i));
            movedToStorage = true;
        }
    }

    m_bTankShown = true;
    m_bSceneDirty = false;
    m_nWarmUpSeconds = 10;
    ResetCameraRequest();
    if (tc->m_pRenderer) tc->m_pRenderer->ComputeTankGeometry(0);

    // Shown after the loop, so there is one message however many fish were moved.
    if (movedToStorage) {
        PlaySoundEffect(SFX_CANCEL);
        ShowMessageBoxFromStrings(115, 113, 1, 0);
    }
}

bool CAquariumApp::AddFishToScene(FishRecord* fish) {
    if (!fish || !m_pTankController) return false;
    const bool female = fish->snapshot.sex == 0;
    const bool juvenile = fish->adult == 0;
    // The stored id may still carry the 10000 or 20000 that LoadFishModel adds for a variant;
    // 20012 becomes 12 again. Without this the offsets would pile up from load to load, and a
    // grown fish would keep its juvenile id.
    fish->speciesId %= 10000;
    CatalogueEntry* species = FindFishSpecies(fish);
    if (!species) return false;
    int32_t modelId = fish->speciesId;
    LoadFishModel(m_FishCatalogue, species, &modelId, female, juvenile, false);
    // The id with its variant offset is kept because TransferMove unloads the model by it.
    fish->speciesId = modelId;
    int32_t engineId = 0;
    if (!m_pTankController->AddFish(fish->fresh != 0, fish->agePercent, fish->startClock, fish, &engineId))
        return false;
    m_pTankController->ReadFish(fish->engineFishId, fish);
    return true;
}

bool CAquariumApp::AddObjectToScene(ObjectRecord* object) {
    if (!object || !m_pTankController) return false;
    // A stale id from the user file must not name another object's instance.
    object->instanceId = -1;
    CatalogueEntry* e = FindCatalogueEntry(m_CreatureCatalogue, object->catalogueId);
    // Creatures are looked up first, so an id found in both catalogues means the creature.
    if (!e) e = FindCatalogueEntry(m_ObjectCatalogue, object->catalogueId);
    if (!e) return false;
    CTankController* tc = m_pTankController.get();
    WithFile(e->path, [&](FILE* f) { return tc->LoadModel(e->id, f, object->category); });
    int32_t instanceId = -1;
    tc->AddObject(object, &instanceId);
    return true;
}

// Picks the file for the fish's age and sex, raises modelId to match and loads it into the scene
// or the preview. Nothing is read when the wanted preview is already loaded; that also returns
// false, so false does not always mean a failure.
bool CAquariumApp::LoadFishModel(CatalogueList&, CatalogueEntry* entry, int32_t* modelId, bool wantFemale,
                                 bool wantJuvenile, bool preview) {
    if (!entry || !modelId || !m_pTankController) return false;
    WCHAR path[64];
    wcscpy_s(path, entry->path);
    // Age goes before sex: a young female of a species with both variants uses the juvenile file,
    // and id 12 becomes 20012. An adult female gives 10012.
    if (wantJuvenile && entry->hasJuvenileModel) {
        if (catalogue::VariantPath(entry->path, u"_j.fshx", path)) *modelId += 20000;
    } else if (wantFemale && entry->hasFemaleModel) {
        if (catalogue::VariantPath(entry->path, u"_f.fshx", path)) *modelId += 10000;
    }
    if (preview && m_PreviewEntry == entry && m_nPreviewFishModelId == *modelId) return false;

    FILE* file = _wfopen(path, u"rb");
    if (!file) {
        g_Journal.Writef(JL_ERROR, u"Failed to Load Fish File: %s", path);
        return false;
    }
    bool ok;
    if (preview) {
        ok = m_pTankController->LoadPreviewModel(file, MODEL_FISH, &m_rcPreview);
        if (ok)
            m_nPreviewFishModelId = *modelId;
        else
            g_Journal.Writef(JL_ERROR, u"Failed to Load Preview Fish: %s", path);
    } else {
        ok = m_pTankController->LoadModel(*modelId, file, MODEL_FISH);
        if (!ok) g_Journal.Writef(JL_ERROR, u"Failed to Load Fish: %s", path);
    }
    fclose(file);
    return ok;
}
