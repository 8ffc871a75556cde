// The owning interface pointer: which references it takes and when it gives them back.
#include <gtest/gtest.h>

#include <utility>

#include "win32/com.h"

namespace {

struct Counted : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    ULONG count = 1;
};

}  // namespace

TEST(ComPtr, RefTakesAReferenceAdoptTakesOverTheCallersOne) {
    Counted object;
    {
        auto held = win32::ComPtr<Counted>::Ref(&object);
        EXPECT_EQ(object.count, 2u);
        EXPECT_EQ(held.Get(), &object);
    }
    EXPECT_EQ(object.count, 1u);
    {
        auto adopted = win32::ComPtr<Counted>::Adopt(&object);
        EXPECT_EQ(object.count, 1u);
    }
    EXPECT_EQ(object.count, 0u);
    EXPECT_FALSE(win32::ComPtr<Counted>::Ref(nullptr));
}

TEST(ComPtr, AMoveCarriesTheOneReferenceAndAnAssignmentReleasesTheOldOne) {
    Counted first, second;
    auto a = win32::ComPtr<Counted>::Ref(&first);
    auto b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(first.count, 2u);
    b = win32::ComPtr<Counted>::Ref(&second);
    EXPECT_EQ(first.count, 1u);
    EXPECT_EQ(second.count, 2u);
    b.Reset();
    EXPECT_EQ(second.count, 1u);
    EXPECT_FALSE(b);
}
