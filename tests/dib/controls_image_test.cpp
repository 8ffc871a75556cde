// The image control: its messages and their refusals, frames of a grid, latched clicks and the press
// feedback, with a borrowed DIB section for a picture.
#include <gtest/gtest.h>

#include "DIBImage.h"
#include "controls_fixture.h"

using controls::Host;

namespace {

// A 32-bit picture of two 20 x 20 frames side by side: the left one blue, the right one green.
class TwoFrames {
public:
    TwoFrames() {
        void* bits = nullptr;
        bitmap = gdi::CreateTopDownDib(nullptr, 40, 20, &bits);
        auto* pixels = static_cast<uint32_t*>(bits);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) pixels[y * 40 + x] = x < 20 ? 0xFF0000FFu : 0xFF00FF00u;
    }
    ~TwoFrames() { DeleteObject(bitmap); }
    HBITMAP bitmap = nullptr;
};

class ControlsImage : public controls::SkinnedTest {
protected:
    void SetUp() override {
        controls::SkinnedTest::SetUp();
        host = std::make_unique<Host>(&skin);
        image = host->Add<CDIBImage>(10, 10, 30, 30, "PIC", false);
    }
    uint32_t Pixel(int x, int y) {
        return reinterpret_cast<const uint32_t*>(host->dialog.GetPixels())[y * host->dialog.GetSurfaceWidth() + x] &
               0xFFFFFF;
    }
    bool Handled(int32_t msg, DIBARG a, DIBARG b = -1, DIBARG c = -1) {
        bool handled = false;
        host->Send("PIC", msg, a, b, c, &handled);
        return handled;
    }

    std::unique_ptr<Host> host;
    CDIBImage* image = nullptr;
};

}  // namespace

TEST_F(ControlsImage, RefusedArgumentsAreLogged) {
    const int32_t noModule[2] = {0, 5}, bigId[2] = {1, 70000}, zeroId[2] = {1, 0}, unload[2] = {0, 0};
    struct Case {
        int32_t msg;
        DIBARG a;
        const char* line;
    } cases[] = {
        {EDibMsg_Image_BmpTransparentOnValue, 0x1000000,
         "Error: CDIBImage::Notify(EDibMsg_Image_BmpTransparentOnValue) Bad Parameter '16777216'"},
        {EDibMsg_Image_BmpTransparentOnValue, -2, "Bad Parameter '-2'"},
        {EDibMsg_Image_LoadImageBmpResource, -1, "Notify(EDibMsg_Image_LoadImageBmpResource) Missing Parameter"},
        {EDibMsg_Image_LoadImageBmpResource, reinterpret_cast<DIBARG>(noModule),
         "Notify(EDibMsg_Image_LoadImageBmpResource) Bad HINST"},
        {EDibMsg_Image_LoadImageBmpResource, reinterpret_cast<DIBARG>(bigId), "Bad resource id value 70000"},
        {EDibMsg_Image_LoadImageBmpResource, reinterpret_cast<DIBARG>(zeroId), "Bad resource id value 0"},
        {EDibMsg_Image_LoadImagePngFromFile, -1, "Notify(EDibMsg_Image_LoadImagePngFromFile) Missing Parameter"},
        {EDibMsg_Image_LoadImagePngFromFile, reinterpret_cast<DIBARG>(u"nowhere/none.png"),
         "File not found 'nowhere/none.png'"},
        {EDibMsg_Image_SetImagePng, -1, "Notify(EDibMsg_Image_SetImagePng) Missing Parameter"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Handled(c.msg, c.a)) << c.line;
        g_Journal.Flush();
        EXPECT_TRUE(journal.Contains(c.line)) << c.line;
    }
    EXPECT_TRUE(Handled(EDibMsg_Image_BmpTransparentOnValue, 0xFFFFFF));
    EXPECT_EQ(image->GetTransparentColor(), 0xFFFFFFu);
    EXPECT_TRUE(Handled(EDibMsg_Image_BmpTransparentOnValue, -1));
    EXPECT_TRUE(Handled(EDibMsg_Image_LoadImageBmpResource, reinterpret_cast<DIBARG>(unload)));
    EXPECT_EQ(image->GetLastResourceId(), 0);
    EXPECT_FALSE(Handled(EDibMsg_Text_Home, -1));
}

TEST_F(ControlsImage, FramesOfABorrowedPicture) {
    TwoFrames picture;
    ASSERT_TRUE(Handled(EDibMsg_Image_SetImagePng, reinterpret_cast<DIBARG>(picture.bitmap), (2 << 8) | 1));
    EXPECT_EQ(image->GetColumns(), 2);
    EXPECT_EQ(image->GetRows(), 1);
    ASSERT_TRUE(Handled(EDibMsg_Image_SizeToFrame, -1));
    EXPECT_EQ(image->GetWidth(), 20);
    EXPECT_EQ(image->GetHeight(), 20);
    host->Paint();
    EXPECT_EQ(Pixel(20, 20), 0x0000FFu);

    EXPECT_EQ(host->Send("PIC", EDibMsg_Image_SetFrame, 1, 1), DIBRESULT_UNCHANGED);
    host->Send("PIC", EDibMsg_Image_SetFrame, 2, 1);
    host->Paint();
    EXPECT_EQ(Pixel(20, 20), 0x00FF00u);
    // A column beyond the grid is ignored, the row still checked.
    host->Send("PIC", EDibMsg_Image_SetFrame, 3, 1);
    EXPECT_EQ(image->GetColumn(), 2);

    // The picture stays the caller's: replacing it does not delete it.
    ASSERT_TRUE(Handled(EDibMsg_Image_SetImagePng, reinterpret_cast<DIBARG>(picture.bitmap), -1));
    EXPECT_EQ(image->GetColumns(), 1);
    BITMAP info{};
    EXPECT_NE(GetObject(picture.bitmap, sizeof info, &info), 0);
}

TEST_F(ControlsImage, ClickIsLatchedAndPressShrinksThePicture) {
    TwoFrames picture;
    Handled(EDibMsg_Image_SetImagePng, reinterpret_cast<DIBARG>(picture.bitmap), (2 << 8) | 1);
    host->Paint();
    EXPECT_EQ(Pixel(11, 11), 0x0000FFu);
    host->Press(20, 20);
    EXPECT_TRUE(image->IsPressed());
    host->Paint();
    EXPECT_NE(Pixel(11, 11), 0x0000FFu);  // drawn 2 pixels in on every side, and dimmed
    const uint32_t dimmed = Pixel(13, 13);
    EXPECT_NE(dimmed, 0x0000FFu);
    EXPECT_GT(dimmed & 0xFF, 150u);
    host->Release(20, 20);
    EXPECT_EQ(image->GetValue(), 1);
    EXPECT_EQ(image->GetValue(), 0);
    host->Press(20, 20);
    host->Release(200, 200);
    EXPECT_EQ(image->GetValue(), 0);
    host->dialog.FocusControl(image);
    host->Type(u"\r");
    EXPECT_EQ(image->GetValue(), 1);
}

TEST_F(ControlsImage, WithoutAPictureAFrameIsDrawn) {
    host->Send("PIC", EDibMsg_Control_SetTextColor, 0x0000FF);
    host->Paint();
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);  // COLORREF red is 0x0000FF; in the surface it reads 0xFF0000
    EXPECT_EQ(Pixel(39, 39), 0xFF0000u);
    EXPECT_NE(Pixel(25, 25), 0xFF0000u);
    EXPECT_TRUE(Handled(EDibMsg_Image_SetEmptyFrame, 0));
    host->Paint();
    EXPECT_NE(Pixel(10, 10), 0xFF0000u);
}

TEST_F(ControlsImage, BitmapResourcesLoadOnceAndUnload) {
    const int32_t module = static_cast<int32_t>(reinterpret_cast<intptr_t>(GetModuleHandleW(nullptr)));
    ASSERT_NE(module, 0);
    const int32_t resource[2] = {module, 102};
    ASSERT_TRUE(Handled(EDibMsg_Image_LoadImageBmpResource, reinterpret_cast<DIBARG>(resource), (1 << 8) | 2));
    EXPECT_EQ(image->GetPictureWidth(), 3);
    EXPECT_EQ(image->GetPictureHeight(), 2);
    EXPECT_EQ(image->GetRows(), 2);
    EXPECT_EQ(image->GetLastResourceId(), 102);
    const HBITMAP first = image->GetBitmap();
    ASSERT_NE(first, nullptr);
    host->Paint();
    ASSERT_TRUE(image->HasCache());
    // The same id again loads nothing and keeps what is drawn.
    ASSERT_TRUE(Handled(EDibMsg_Image_LoadImageBmpResource, reinterpret_cast<DIBARG>(resource), (1 << 8) | 2));
    EXPECT_EQ(image->GetBitmap(), first);
    EXPECT_TRUE(image->HasCache());
    // Another grid for the same picture is drawn anew.
    ASSERT_TRUE(Handled(EDibMsg_Image_LoadImageBmpResource, reinterpret_cast<DIBARG>(resource), -1));
    EXPECT_EQ(image->GetRows(), 1);
    EXPECT_FALSE(image->HasCache());
    const int32_t unload[2] = {0, 0};
    ASSERT_TRUE(Handled(EDibMsg_Image_LoadImageBmpResource, reinterpret_cast<DIBARG>(unload)));
    EXPECT_EQ(image->GetBitmap(), nullptr);
    EXPECT_FALSE(image->HasCache());
}
