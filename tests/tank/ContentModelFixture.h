// The generated default content, built once per test program, and its models read onto a device.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "tank/ContentModels.h"
#include "tank/ModelReader.h"

namespace tanktest {

inline const std::vector<content::ContentFile>& Content() {
    static const std::vector<content::ContentFile> files = content::BuildTankContent();
    return files;
}

// A content model read into a new object of its category; null (with a test failure) when it is missing.
inline std::unique_ptr<CBaseTankObject_DX> ReadContentModel(IDirect3DDevice9* device, const std::string& path,
                                                            int32_t category, bool preview = false) {
    for (const content::ContentFile& f : Content()) {
        if (f.path != path) continue;
        std::unique_ptr<CBaseTankObject_DX> model = CreateModelObject(category);
        CModelReader reader;
        reader.m_pDevice = device;
        MemoryFile file(f.bytes);
        reader.m_pFile = file.f;
        EXPECT_TRUE(ReadModelObject(reader, model.get(), category, preview)) << path;
        return model;
    }
    ADD_FAILURE() << "no content file " << path;
    return nullptr;
}

}  // namespace tanktest
