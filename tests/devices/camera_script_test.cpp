/*
 * Calls the camera script functions on an opened device and reads the resulting distance and
 * angles back from it.
 */
#include "device_test_support.h"

#include <gtest/gtest.h>

namespace {

using devices_test::DeviceTest;

TEST_F(DeviceTest, CameraScriptsMoveTheCameraByFiveDegreesOrOneLayer) {
    ASSERT_TRUE(Open());
    engine.Lua("for i = 1, 12 do camera_GrLayer() end");
    // The distance starts at 10.5: ten steps reach 0.5 and the last two change nothing.
    EXPECT_FLOAT_EQ(device->CameraDistance(), 0.5f);
    engine.Lua("camera_LessLayer(7)");
    EXPECT_FLOAT_EQ(device->CameraDistance(), 1.5f);
    engine.Lua("camera_Up() camera_Up() camera_Down()");
    // Two steps up and one down leave five degrees, in radians.
    EXPECT_FLOAT_EQ(device->CameraAngleA(), 0.08726647f);
    engine.Lua("camera_Left() camera_Right() camera_Right()");
    EXPECT_FLOAT_EQ(device->CameraAngleB(), 0.9424778f - 0.08726647f);
    // The mode function and its second name do nothing and give nothing back.
    engine.Lua("n1 = select('#', camera_ChMode(1)) n2 = select('#', saveNewLayers(true))");
    EXPECT_EQ(engine.Number("n1"), 0);
    EXPECT_EQ(engine.Number("n2"), 0);
    EXPECT_FALSE(device->GetCameraMode());
}

}  // namespace
