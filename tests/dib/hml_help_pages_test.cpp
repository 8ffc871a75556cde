// The program's help pages: every link finds its anchor, every picture loads, every topic but the
// contents has a back link, and each topic fits the view's layout without a bad picture.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "hml_fixture.h"

namespace {

class HelpPages : public ::testing::TestWithParam<const char*> {
protected:
    WorkingDirectory cwd{std::filesystem::path(AQUA_PROGRAM_DIR)};
};

}  // namespace

TEST_P(HelpPages, LinksAnchorsPicturesAndBackLinks) {
    CDIBText view(nullptr);
    bool handled = false;
    view.Notify(EDibMsg_Text_LoadHelpPage, &handled, reinterpret_cast<DIBARG>(win32::Utf8ToUtf16(GetParam()).c_str()),
                0, 0);
    ASSERT_TRUE(view.IsHML()) << GetParam();

    std::set<std::string> anchors, targets;
    std::map<int, bool> topicHasBack;
    int topic = 0, images = 0;
    bool inLink = false;
    const PslCPtrList* tokens = view.GetTokens();
    for (CAifNode* node = tokens->GetHead(); node; tokens->GetNext(node)) {
        const auto* token = static_cast<const CHMLToken*>(tokens->GetAt(node));
        switch (token->m_nType) {
            case HMLTOKEN_ANCHOR_NAME: anchors.insert(Narrow(static_cast<const CHMLTokenA*>(token)->m_pszFirst)); break;
            case HMLTOKEN_LINK_TARGET: targets.insert(Narrow(static_cast<const CHMLTokenA*>(token)->m_pszFirst)); break;
            case HMLTOKEN_TOPIC_BREAK: ++topic; break;
            case HMLTOKEN_ANCHOR_OPEN: inLink = true; break;
            case HMLTOKEN_ANCHOR_CLOSE: inLink = false; break;
            case HMLTOKEN_IMAGE: {
                const auto* image = static_cast<const CHMLTokenImg*>(token);
                EXPECT_NE(image->m_hBitmap, nullptr);
                EXPECT_GT(image->m_nPictureWidth, 0);
                ++images;
                break;
            }
            case HMLTOKEN_WORD: {
                const auto* word = static_cast<const CHMLTokenText*>(token);
                if (inLink && Narrow(word->m_pText, word->m_nLength) == "back") topicHasBack[topic] = true;
                break;
            }
        }
    }
    for (const std::string& target : targets) EXPECT_TRUE(anchors.count(target)) << "no anchor " << target;
    EXPECT_GE(topic, 2);
    EXPECT_EQ(images, topic);  // one picture per topic
    EXPECT_FALSE(topicHasBack[0]);
    for (int t = 1; t <= topic; ++t) EXPECT_TRUE(topicHasBack[t]) << "topic " << t << " has no back link";
    // Every picture gives its size.
    for (CHMLTokenImg* image = view.GetFirstImage(); image; image = image->m_pNextImage) {
        EXPECT_GT(image->m_nWidth, 0);
        EXPECT_GT(image->m_nHeight, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(HML, HelpPages, ::testing::Values("HelpFullU.htm", "HelpScreenSaverU.htm"));
