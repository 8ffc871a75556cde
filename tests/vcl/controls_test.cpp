#include <gtest/gtest.h>

#include "vcl/Forms.h"

using namespace vcl;

TEST(VclControlsTest, ClientAlignedPanelFollowsItsParentInsideTheBevel) {
    TForm form("F");
    TPanel frame("frame", &form);
    TPanel inner("inner", &frame);
    frame.SetBounds(8, 8, 321, 241);
    frame.SetBevelOuter(TBevelCut::bvLowered);
    inner.SetAlign(TAlign::alClient);
    EXPECT_EQ(inner.Left(), 1);
    EXPECT_EQ(inner.Width(), 319);
    frame.SetBounds(8, 8, 421, 341);
    EXPECT_EQ(inner.Width(), 419);
    EXPECT_EQ(inner.Height(), 339);
    frame.SetBevelOuter(TBevelCut::bvNone);
    EXPECT_EQ(inner.Left(), 0);
    EXPECT_EQ(inner.Width(), 421);
}

TEST(VclControlsTest, FirstControlInTabOrderThatCanTakeTheFocus) {
    TForm form("F");
    TPanel first("first", &form);  // panels never take the focus
    TPanel buttons("buttons", &form);
    TButton a("a", &buttons), b("b", &buttons), c("c", &buttons);
    TListBox hiddenList("list", &form);
    hiddenList.SetVisible(false);
    a.SetTabOrder(2);
    b.SetTabOrder(0);
    c.SetTabOrder(1);
    b.SetEnabled(false);
    form.SelectFirst();
    EXPECT_EQ(form.ActiveControl(), &c);
    c.SetVisible(false);
    form.SelectFirst();
    EXPECT_EQ(form.ActiveControl(), &a);
    buttons.SetEnabled(false);  // a disabled parent disables its children
    form.SetActiveControl(nullptr);
    form.SelectFirst();
    EXPECT_EQ(form.ActiveControl(), nullptr);
}

TEST(VclControlsTest, ImageSizesItselfToItsPicture) {
    TForm form("F");
    TImage image("image", &form);
    image.SetBounds(0, 0, 319, 239);
    image.SetAutoSize(true);
    TBitmap picture;
    picture.Assign(419, 100, std::vector<uint32_t>(419 * 100, 0));
    image.SetPicture(picture);
    EXPECT_EQ(image.Width(), 419);
    EXPECT_EQ(image.Height(), 100);
}

TEST(VclControlsTest, DisabledControlsIgnoreInput) {
    TForm form("F");
    TButton button("b", &form);
    int clicks = 0, downs = 0;
    button.OnClick = [&](TObject*) { ++clicks; };
    button.OnMouseDown = [&](TObject*, TMouseButton, int, int) { ++downs; };
    button.Click();
    button.SetEnabled(false);
    button.Click();
    button.MouseDown(TMouseButton::mbRight, 0, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 0);
}
