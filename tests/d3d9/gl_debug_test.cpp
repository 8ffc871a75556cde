// The driver's own reports through the layer's debug output (AQUA_GL_DEBUG=1, set for these tests), and a
// guard over every test of this program: no draw of the layer may make the driver report a GL error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "gl/gl_api.h"
#include "gl/gl_context.h"
#include "gl/gl_debug.h"
#include "win32/debug.h"
#include "win32/utf.h"

namespace {

// Guards g_lines. OpenGL allows a driver to call a debug callback from a thread of its own, so the
// hook and the tests may touch the list at the same time.
std::mutex g_lock;
std::vector<std::string> g_lines;

void Collect() {
    win32::SetDebugOutputHook([](std::u16string_view text) {
        std::lock_guard<std::mutex> guard(g_lock);
        g_lines.push_back(win32::Utf16ToUtf8(text));
    });
}

// Swapping under the lock hands over the lines and empties the list in one step, so no line is
// lost or returned twice.
std::vector<std::string> TakeLines() {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<std::string> lines;
    lines.swap(g_lines);
    return lines;
}

// GoogleTest runs SetUp before the first test and TearDown after the last. Lines still in the list
// at that point are searched for GL errors, so a test that causes one on purpose must take its
// lines away first.
class NoGlErrors : public ::testing::Environment {
public:
    void SetUp() override { Collect(); }
    void TearDown() override {
        for (const std::string& line : TakeLines())
            EXPECT_EQ(line.find("Direct3D layer: GL error"), std::string::npos) << line;
        win32::SetDebugOutputHook({});
    }
};
// Initialising this variable registers the environment before the tests run. GoogleTest owns the
// object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_guard = ::testing::AddGlobalTestEnvironment(new NoGlErrors);

// Restores the switch as the test program was started with.
class GlDebug : public ::testing::Test {
protected:
    void SetUp() override {
        const char* v = std::getenv("AQUA_GL_DEBUG");
        // Tells an unset variable from an empty one, so that TearDown can unset it again instead
        // of leaving it empty.
        m_had = v != nullptr;
        if (v) m_value = v;
        TakeLines();
    }
    void TearDown() override {
        if (m_had)
            setenv("AQUA_GL_DEBUG", m_value.c_str(), 1);
        else
            unsetenv("AQUA_GL_DEBUG");
        // Removes the lines of errors made on purpose, which the final check would otherwise count
        // as failures.
        TakeLines();
    }
    bool m_had = false;
    std::string m_value;
};

TEST_F(GlDebug, AnInvalidCallIsReportedAsOneLineOfTheDebugOutput) {
    setenv("AQUA_GL_DEBUG", "1", 1);
    std::unique_ptr<d3d9impl::GlContext> context = d3d9impl::GlContext::CreateHeadless(nullptr);
    if (!context) GTEST_SKIP() << "no headless OpenGL here";
    context->MakeCurrent();
    ASSERT_TRUE(d3d9impl::EnableGlDebugOutput());
    glEnable(0x7FFF);  // no such capability
    // Clears the error flag that the bad call has set in the context.
    glGetError();
    const std::vector<std::string> lines = TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(lines[0].rfind("Direct3D layer: GL error: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].back(), '\n');
    EXPECT_EQ(lines[0].find('\n'), lines[0].size() - 1) << "one line";
}

TEST_F(GlDebug, WithoutTheSwitchTheDriverStaysSilent) {
    // Of the values tested in this file only "1" turns the output on.
    for (const char* value : {"0", "", "yes"}) {
        setenv("AQUA_GL_DEBUG", value, 1);
        std::unique_ptr<d3d9impl::GlContext> context = d3d9impl::GlContext::CreateHeadless(nullptr);
        if (!context) GTEST_SKIP() << "no headless OpenGL here";
        context->MakeCurrent();
        EXPECT_FALSE(d3d9impl::EnableGlDebugOutput()) << value;
        glEnable(0x7FFF);
        // The driver still records the error for glGetError; only the report is missing.
        EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
        EXPECT_TRUE(TakeLines().empty()) << value;
    }
}

TEST(GlDebugLine, NamesTheTypeAndKeepsTheMessageOnOneLine) {
    // A length of -1 marks a message that ends at its null character.
    struct Case {
        unsigned type, severity;
        const char* message;
        int length;
        const char* line;
    } const cases[] = {
        {GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH, "GL_INVALID_ENUM in glEnable(0x7fff)", -1,
         "Direct3D layer: GL error: GL_INVALID_ENUM in glEnable(0x7fff) (high) [7]\n"},
        {GL_DEBUG_TYPE_PERFORMANCE, GL_DEBUG_SEVERITY_MEDIUM, "recompiling\n", -1,
         "Direct3D layer: GL performance: recompiling [7]\n"},
        // A counted message is cut at its length.
        {GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, GL_DEBUG_SEVERITY_LOW, "feedback loopXXXX", 13,
         "Direct3D layer: GL undefined behaviour: feedback loop [7]\n"},
        {0x1234, GL_DEBUG_SEVERITY_LOW, nullptr, 0, "Direct3D layer: GL message:  [7]\n"},
    };
    // The id is 7 throughout and is printed in brackets. A length of 13 keeps "feedback loop" and
    // drops the rest, a trailing newline in the message is removed, and the severity is printed
    // only for the high one. An unknown type becomes "message", and a null text leaves two spaces.
    for (const Case& c : cases) EXPECT_EQ(d3d9impl::GlDebugLine(c.type, c.severity, 7, c.message, c.length), c.line);
}

}  // namespace
