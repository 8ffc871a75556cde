#include <cstring>

#include "tank/ContentFiles.h"
#include "tank/ModelFileRecords.h"

namespace tank {

void ClearRuntimeFields(ModelHeaderRecord& h) {
    h.runtimeMesh = 0;
    h.runtimeSkinnedModel = 0;
    h.runtimeStaticCount = 0;
    memset(h.runtimeStaticBuffers, 0, sizeof h.runtimeStaticBuffers);
    memset(h.runtimeTextures, 0, sizeof h.runtimeTextures);
    memset(h.runtimeSecondTextures, 0, sizeof h.runtimeSecondTextures);
    memset(h.runtimeMarkerTextures, 0, sizeof h.runtimeMarkerTextures);
    h.runtimeMarkerBuffer = 0;
    memset(h.runtimeCentred, 0, sizeof h.runtimeCentred);
}

void ClearRuntimeFields(TankHeaderExt& h) { memset(h.runtimeReferences, 0, sizeof h.runtimeReferences); }

void ClearRuntimeFields(PlantHeaderExt& h) {
    memset(h.runtimeGroupReferences, 0, sizeof h.runtimeGroupReferences);
    h.runtimePlantBlock = 0;
}

void ClearRuntimeFields(FishHeaderExt& h) {
    memset(h.runtimeGroupReferences, 0, sizeof h.runtimeGroupReferences);
    h.runtimeAnimationTable = 0;
    h.runtimeSpeciesBlock = 0;
}

bool CopyName(const char16_t* field, int32_t fieldChars, char16_t (&out)[64]) {
    int32_t n = 0;
    while (n < fieldChars && field[n] != 0) ++n;
    if (n == fieldChars) {
        out[0] = 0;
        return false;
    }
    const int32_t keep = n < kNameCopyChars ? n : kNameCopyChars;
    memcpy(out, field, keep * sizeof(char16_t));
    out[keep] = 0;
    return true;
}

EModelCategory ModelKindFromFileName(const char16_t* name) {
    // The first letter of the extension: after the last dot of the last path component.
    const char16_t* extension = nullptr;
    for (const char16_t* c = name; *c; ++c) {
        if (*c == u'.') extension = c + 1;
        if (*c == u'/' || *c == u'\\') extension = nullptr;
    }
    if (!extension) return MODEL_TANK;
    switch (*extension) {
        case u'f':
        case u'F': return MODEL_FISH;
        case u'b':
        case u'B': return MODEL_BASIC;
        case u'p':
        case u'P': return MODEL_PLANT;
        default: return MODEL_TANK;
    }
}

}  // namespace tank
