// A renderer on the recording device at 800 x 600, with tanks of known boxes and models read from the
// generated content, for the camera, preview and picking tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ContentModelFixture.h"
#include "ModelFixtures.h"
#include "RecordingDevice.h"
#include "tank/ContentModels.h"
#include "tank/ModelReader.h"
#include "tank/TankRenderer.h"

namespace tanktest {

class CameraPickingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dev.device, nullptr);
        ASSERT_EQ(r.InitDeviceObjects(dev.device), S_OK);
        ASSERT_TRUE(r.RestoreDeviceObjects(800, 600));
    }

    // A tank model with the given outer and inner boxes and no mesh.
    CTankObject_DX* BoxTank(D3DXVECTOR3 outerMin, D3DXVECTOR3 outerMax, D3DXVECTOR3 innerMin, D3DXVECTOR3 innerMax) {
        auto tank = std::make_unique<CTankObject_DX>();
        tank->m_vBoundsMin = outerMin;
        tank->m_vBoundsMax = outerMax;
        tank->m_vInnerMin = innerMin;
        tank->m_vInnerMax = innerMax;
        r.m_pTank = std::move(tank);
        return r.TankModel();
    }
    // 100 wide, 50 high, 44 deep outside; the inner box from (0, 0, 0) to (96, 45, 40).
    CTankObject_DX* StandardTank() { return BoxTank({-2, -2, -2}, {98, 48, 42}, {0, 0, 0}, {96, 45, 40}); }

    RecordingDevice dev;  // outlives the renderer
    CTankRenderer r;
};

}  // namespace tanktest
