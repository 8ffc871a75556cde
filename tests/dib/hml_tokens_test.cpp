// HML pages as tokens: normalisation, the tag table, words and spaces, attributes, pictures, the
// pooled token list and the reuse of word tokens; help page files.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>

#include "HMLList.h"
#include "hml_fixture.h"

namespace {

std::string TokensOf(const std::u16string& page) {
    CDIBText view(nullptr);
    EXPECT_TRUE(view.SetText(page.c_str()));
    return DescribeTokens(view);
}

}  // namespace

TEST(HMLTokens, PageTextBecomesTokens) {
    const struct {
        std::u16string page;
        std::string tokens;
    } cases[] = {
        // Runs of blanks and control characters leave one blank; none at the end.
        {u"<HTML>a  \r\n b \t", "a _ b"},
        // Tags match in any case; blanks after words and bold tags are spaces, after others dropped.
        {u"<HTML><b>x</B> y <i>z", "B x /B _ y _ <i z"},
        {u"<HTML><A>go</A> next", "A go /A next"},
        {u"<HTML><H1>T</H1> <P> x</P>", "H1 T /H1 P x /P"},
        {u"<HTML>a<BR>b<tab>c<hr><!-- *****Topic Break**** -->d</HTML>", "a BR b TAB c TOPIC d"},
        // Entities and a plain ">" vanish.
        {u"<HTML>&ltb&gt c>d", "b c d"},
        // Link targets: anchor after '#', page before it; without '#' no token; curly quotes count.
        {u"<HTML><A HREF=\"page.htm#top\">go</A>", "A HREF(top|page.htm) go /A"},
        {u"<HTML><a href=\"page.htm\" >go</a>", "A go /A"},
        {u"<HTML><A HREF=\u0093#x\u0094>go</A>", "A HREF(x|none) go /A"},
        {u"<HTML><A HREF=\"#\">go</A>", "A HREF(none|none) go /A"},
        // Without an opening quote the value stays in the text as words.
        {u"<HTML><A HREF=p#x>go</A>", "A p#x go /A"},
        {u"<HTML><A NAME=\"top\"></A> x", "A NAME(top) /A x"},
        {u"<HTML><A NAME=\"\"></A>", "A NAME(none) /A"},
        // A value without its closing quote ends with the page.
        {u"<HTML><A NAME=\"open", "A NAME(open)"},
        // Size and source attributes outside an image tag are read and dropped.
        {u"<HTML>WIDTH=\"5\" SRC=\"pic.bmp\" ALT=\"a b\" x", "x"},
        // A tag cut off by the end of the page does not match.
        {u"<HTML>x<B", "x<B"},
        // Characters above 1000 are words of their own unless punctuation follows.
        {u"<HTML>\u65e5\u672c\u8a9e\u306e\u30c6\u30ad",
         "\xe6\x97\xa5 \xe6\x9c\xac \xe8\xaa\x9e \xe3\x81\xae \xe3\x83\x86 \xe3\x82\xad"},
        {u"<HTML>\u65e5, x", "\xe6\x97\xa5, _ x"},
        {u"<HTML>\u65e5\u3002\u672c", "\xe6\x97\xa5\xe3\x80\x82 \xe6\x9c\xac"},
        {u"<HTML>\u0416\u0416", "\xd0\x96 \xd0\x96"},
    };
    for (const auto& c : cases) EXPECT_EQ(TokensOf(c.page), c.tokens) << Narrow(c.page.c_str());
}

TEST(HMLTokens, OnlyAnExactUpperCaseStartMakesAPage) {
    CDIBText view(nullptr);
    EXPECT_TRUE(view.SetText(u"<html><b>x</b>"));
    EXPECT_FALSE(view.IsHML());
    EXPECT_EQ(Narrow(view.GetText()), "<html><b>x</b>");

    EXPECT_TRUE(view.SetText(u"<HTML><RELOAD>x"));
    EXPECT_TRUE(view.IsHML());
    EXPECT_EQ(view.GetText(), nullptr);
    EXPECT_EQ(view.GetValue(), 0);
    EXPECT_TRUE(view.GetReload());
    EXPECT_EQ(DescribeTokens(view), "x");
    // The same page again changes nothing.
    EXPECT_FALSE(view.SetText(u"<HTML><RELOAD>x"));
}

TEST(HMLTokens, PicturesLoadFromTheHelpFolder) {
    HelpFolder folder;
    const struct {
        std::u16string page;
        std::string tokens;
    } cases[] = {
        {u"<HTML><IMG SRC=\"pic.bmp\" WIDTH=\"0\">x", "IMG(Help\\pic.bmp -1x0 3x2) x"},
        {u"<HTML><img src=\"FISH.PNG\" width=\"20\" height=\"10\" alt=\"a fish\">", "IMG(Help\\FISH.PNG 20x10 4x2)"},
        {u"<HTML><IMG SRC=\"fish.png\" WIDTH=\"12px\" HEIGHT=\"-3\">", "IMG(Help\\fish.png 12x-1 4x2)"},
        {u"<HTML><IMG SRC=\"fish.png\" WIDTH=\"1234567890123456789012345678901\">", "IMG(Help\\fish.png -1x0 4x2)"},
        {u"<HTML><IMG SRC=\"fish.png\" WIDTH=\"\" HEIGHT=\"x\">", "IMG(Help\\fish.png -1x-1 4x2)"},
        // Another ending, a missing file, a short name or AVI give no token.
        {u"<HTML><IMG SRC=\"fish.gif\">a", "a"},
        {u"<HTML><IMG SRC=\"none.png\">a", "a"},
        {u"<HTML><IMG SRC=\".png\">a", "a"},
        {u"<HTML><IMG SRC=\"clip.avi\">a", "a"},
        {u"<HTML><IMG>a", "a"},
        // A second source replaces the first; a second image tag replaces an open one.
        {u"<HTML><IMG SRC=\"pic.bmp\" SRC=\"fish.png\">", "IMG(Help\\fish.png 0x0 4x2)"},
        {u"<HTML><IMG SRC=\"pic.bmp\" SRC=\"none.png\">", ""},
        {u"<HTML><IMG SRC=\"pic.bmp\"<IMG SRC=\"fish.png\">", "IMG(Help\\fish.png 0x0 4x2)"},
        // A page that ends inside an image tag.
        {u"<HTML>a<IMG SRC=\"pic.bmp\"", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(TokensOf(c.page), c.tokens) << Narrow(c.page.c_str());
}

TEST(HMLTokens, ImagesAreChainedInPageOrder) {
    HelpFolder folder;
    CDIBText view(nullptr);
    view.SetText(u"<HTML><IMG SRC=\"pic.bmp\">a<IMG SRC=\"none.png\"><IMG SRC=\"fish.png\"><IMG SRC=\"tall.png\">");
    std::vector<std::string> chain;
    for (CHMLTokenImg* image = view.GetFirstImage(); image; image = image->m_pNextImage)
        chain.push_back(Narrow(image->m_pszPath));
    EXPECT_EQ(chain, (std::vector<std::string>{"Help\\pic.bmp", "Help\\fish.png", "Help\\tall.png"}));
    const CHMLTokenImg* bmp = view.GetFirstImage();
    EXPECT_EQ(bmp->m_nKind, HMLIMAGE_BMP);
    EXPECT_NE(bmp->m_hPalette, nullptr);
    EXPECT_EQ(bmp->m_pNextImage->m_nKind, HMLIMAGE_PNG);
    EXPECT_EQ(bmp->m_pNextImage->m_hPalette, nullptr);

    view.SetText(u"<HTML>b");
    EXPECT_EQ(view.GetFirstImage(), nullptr);
}

TEST(HMLTokens, AParseReusesTheWordTokensOfTheLastOne) {
    CDIBText view(nullptr);
    view.SetText(u"<HTML>one two <B>three</B> four");
    std::set<const void*> first;
    for (CAifNode* node = view.GetTokens()->GetHead(); node; view.GetTokens()->GetNext(node)) {
        const auto* token = static_cast<const CHMLToken*>(view.GetTokens()->GetAt(node));
        if (token->m_nType == HMLTOKEN_WORD) first.insert(token);
    }
    ASSERT_EQ(first.size(), 4u);

    view.SetText(u"<HTML>five six");
    EXPECT_EQ(DescribeTokens(view), "five _ six");
    for (CAifNode* node = view.GetTokens()->GetHead(); node; view.GetTokens()->GetNext(node)) {
        const auto* token = static_cast<const CHMLToken*>(view.GetTokens()->GetAt(node));
        if (token->m_nType == HMLTOKEN_WORD) {
            EXPECT_TRUE(first.count(token)) << "a new word token was made";
        }
    }
    // The two not reused wait, reset, in the spare list.
    ASSERT_EQ(view.GetSpareTokens()->GetCount(), 2);
    const auto* spare = static_cast<const CHMLTokenText*>(
        view.GetSpareTokens()->GetAt(view.GetSpareTokens()->GetHead()));
    EXPECT_EQ(spare->m_nType, HMLTOKEN_SPARE);
    EXPECT_EQ(spare->m_pText, nullptr);
    EXPECT_EQ(spare->m_nLength, 0);
    // The words point into the new normalised page.
    const auto* word = static_cast<const CHMLTokenText*>(view.GetTokens()->GetAt(view.GetTokens()->GetHead()));
    EXPECT_EQ(word->m_pText, view.GetPage() + 6);
}

TEST(HMLTokens, MatchTagComparesLettersWithoutCase) {
    const std::u16string text = u"<Img <tab> <TAB> <hr><!-- *****topic break**** --> <hr><!-- *****Topic Break**** -->";
    const struct {
        int pos;
        int code;
        int length;
    } cases[] = {{0, 22, 4}, {5, 29, 5}, {11, 29, 5}, {17, 28, 33}, {51, 28, 33}, {1, 0, 0}, {84, 0, 0}};
    for (const auto& c : cases) {
        int32_t length = 0;
        EXPECT_EQ(CDIBText::MatchTag(text.c_str(), int32_t(text.size()), c.pos, &length), c.code) << c.pos;
        EXPECT_EQ(length, c.length) << c.pos;
    }
}

TEST(HMLNodeList, NodesComeFromBlocksOfAHundredAndAreReused) {
    PslCPtrList list;
    int values[250];
    EXPECT_EQ(list.AddTail(nullptr, true), nullptr);
    for (int& v : values) ASSERT_NE(list.AddTail(&v, true), nullptr);
    EXPECT_EQ(list.GetCount(), 250);
    EXPECT_EQ(list.GetPool().GetBlockCount(), 3);
    EXPECT_EQ(list.GetPool().GetTotalNodes(), 300);
    EXPECT_EQ(list.GetPool().GetFreeNodes(), 50);

    // Head, a middle node and the tail go; the links close up.
    list.RemoveAt(list.GetHead(), true);
    CAifNode* middle = list.GetHead();
    for (int i = 0; i < 100; ++i) list.GetNext(middle);
    list.RemoveAt(middle, true);
    list.RemoveAt(list.GetTail(), true);
    EXPECT_EQ(list.GetCount(), 247);
    std::vector<int*> order;
    for (CAifNode* node = list.GetHead(); node; list.GetNext(node))
        order.push_back(static_cast<int*>(list.GetAt(node)));
    ASSERT_EQ(order.size(), 247u);
    EXPECT_EQ(order.front(), &values[1]);
    EXPECT_EQ(order[99], &values[100]);
    EXPECT_EQ(order[100], &values[102]);
    EXPECT_EQ(order.back(), &values[248]);
    EXPECT_EQ(list.GetHead()->prev, nullptr);
    EXPECT_EQ(list.GetTail()->next, nullptr);
    EXPECT_EQ(list.GetPool().GetFreeNodes(), 53);

    // Freed nodes are taken again before a new block is made.
    for (int i = 0; i < 53; ++i) list.AddTail(&values[0], i % 2 == 0);
    EXPECT_EQ(list.GetPool().GetBlockCount(), 3);
    EXPECT_EQ(list.GetPool().GetFreeNodes(), 0);
    list.AddTail(&values[0], true);
    EXPECT_EQ(list.GetPool().GetBlockCount(), 4);

    // RemoveHead hands the data back in order; an empty list gives none.
    EXPECT_EQ(list.RemoveHead(), &values[1]);
    while (list.GetCount() > 0) list.RemoveHead();
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetPool().GetFreeNodes(), list.GetPool().GetTotalNodes());
}

TEST(HMLPageFile, ReadsUtf16LittleEndianWithOrWithoutTheMark) {
    TempDir tmp;
    auto write = [&](const std::string& name, const std::vector<unsigned char>& bytes) {
        std::ofstream(tmp.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return win32::Utf8ToUtf16((tmp.path() / name).string());
    };
    const struct {
        std::vector<unsigned char> bytes;
        const char* text;  // null: no text
    } cases[] = {
        {{0xFF, 0xFE, '<', 0, 'H', 0}, "<H"},
        {{'<', 0, 'H', 0, 0x16, 0x04}, "<H\xd0\x96"},
        {{'a', 0, 'b'}, "a"},  // an odd last byte is ignored
        {{0xFF, 0xFE}, nullptr},
        {{}, nullptr},
        {{'a'}, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::u16string path = write("page" + std::to_string(n++) + ".htm", c.bytes);
        WCHAR* text = CDIBText::LoadPageFile(path.c_str());
        if (c.text)
            EXPECT_EQ(Narrow(text), c.text);
        else
            EXPECT_EQ(text, nullptr);
        delete[] text;
    }
    EXPECT_EQ(CDIBText::LoadPageFile(u"no such file.htm"), nullptr);
}

TEST(HMLPageFile, HelpPageMessageLoadsOnceAndRefusesLongNames) {
    HelpFolder folder;
    const std::u16string page = u"<HTML>hello page";
    {
        std::ofstream out(folder.Help() / "Help.htm", std::ios::binary);
        out.write("\xFF\xFE", 2);
        out.write(reinterpret_cast<const char*>(page.data()), std::streamsize(page.size() * 2));
    }
    std::filesystem::copy_file(folder.Help() / "Help.htm", folder.Help() / std::string(58, 'n'));
    std::filesystem::copy_file(folder.Help() / "Help.htm", folder.Help() / std::string(59, 'n'));

    CDIBText view(nullptr);
    bool handled = false;
    EXPECT_EQ(view.Notify(EDibMsg_Text_LoadHelpPage, &handled, 0, 0, 0), -1);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(view.IsHML());
    EXPECT_EQ(DescribeTokens(view), "hello _ page");
    const PslCPtrList* tokens = view.GetTokens();
    // The page already shown is not parsed again.
    view.Notify(EDibMsg_Text_LoadHelpPage, &handled, -1, 0, 0);
    EXPECT_EQ(view.GetTokens(), tokens);

    view.Notify(EDibMsg_Text_Clear, &handled, 0, 0, 0);
    EXPECT_FALSE(view.IsHML());
    const std::u16string fits(58, u'n'), tooLong(59, u'n');
    view.Notify(EDibMsg_Text_LoadHelpPage, &handled, reinterpret_cast<DIBARG>(tooLong.c_str()), 0, 0);
    EXPECT_FALSE(view.IsHML());
    view.Notify(EDibMsg_Text_LoadHelpPage, &handled, reinterpret_cast<DIBARG>(fits.c_str()), 0, 0);
    EXPECT_TRUE(view.IsHML());
    // A missing file changes nothing.
    view.Notify(EDibMsg_Text_LoadHelpPage, &handled, reinterpret_cast<DIBARG>(u"missing.htm"), 0, 0);
    EXPECT_EQ(DescribeTokens(view), "hello _ page");
}
