/*
 * Checks the text edits that add the saver's entry to the "programs" list of a settings text,
 * replace it and remove it. The functions take and return strings, so no file is touched.
 */
#include <gtest/gtest.h>

#include "../../setup/saver_hack_list.h"

namespace {

const std::string kEntry = saverhack::EntryFor("/opt/nereo/NereoDeskSaver");
// An entry ends in the two characters \n; the backslash and real line break after them continue
// the list. A last entry lacks that second backslash.
const std::string kLine = "\t\t" + kEntry + " \\n\\\n";

TEST(SaverHackList, EntryQuotesTheProgram) {
    // Inside the double quotes the dollar sign and the quote get a backslash, while the space
    // stays as it is.
    EXPECT_EQ(saverhack::EntryFor("/a b/$x\"y"), "GL: \"NereoDesk Aquarium\" \"/a b/\\$x\\\"y\" --root");
}

TEST(SaverHackList, AddAndRemove) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"no file", "", "programs:\t\t\\\n\t\t" + kEntry + " \\n\n"},
        {"no programs resource", "timeout: 0:10:00\n", "timeout: 0:10:00\nprograms:\t\t\\\n\t\t" + kEntry + " \\n\n"},
        {"a list", "mode: one\nprograms:\t\\\n\t\tfoo -root \\n\\\n\t\tbar -root \\n\n\nlock: False\n",
         "mode: one\nprograms:\t\\\n" + kLine + "\t\tfoo -root \\n\\\n\t\tbar -root \\n\n\nlock: False\n"},
        {"an empty list", "programs:\n", "programs:\t\t\\\n\t\t" + kEntry + " \\n\n"},
        {"a list on one line", "programs: foo -root\n", "programs:\t\t\\\n" + kLine + "\t\tfoo -root\n"},
    };
    // A new entry goes to the front of the list. Where it is the only one, it ends without a
    // continuation.
    for (const Case& c : cases) {
        const std::string added = saverhack::AddEntry(c.before, kEntry);
        EXPECT_EQ(added, c.after) << c.name;
        // Adding again changes nothing; a moved program replaces the old line.
        EXPECT_EQ(saverhack::AddEntry(added, kEntry), added) << c.name;
        // The new path makes a different entry, so the old line has to be recognised by something
        // other than its full text.
        const std::string moved = saverhack::AddEntry(added, saverhack::EntryFor("/new/NereoDeskSaver"));
        EXPECT_EQ(moved.find("/opt/nereo"), std::string::npos) << c.name;
        EXPECT_NE(moved.find("/new/NereoDeskSaver"), std::string::npos) << c.name;
        const std::string removed = saverhack::RemoveEntry(added);
        EXPECT_FALSE(saverhack::IsOurLine(removed)) << c.name;
    }
    // Removing from a list keeps the other entries as they were.
    const std::string list = "programs:\t\\\n\t\tfoo -root \\n\\\n\t\tbar -root \\n\n";
    EXPECT_EQ(saverhack::RemoveEntry(saverhack::AddEntry(list, kEntry)), list);
    // Ours last: the entry before it stops continuing.
    const std::string last = "programs:\t\\\n\t\tfoo -root \\n\\\n\t\t" + kEntry + " \\n\n";
    // The line of foo loses its trailing backslash, which would otherwise pull whatever follows
    // into the list.
    EXPECT_EQ(saverhack::RemoveEntry(last), "programs:\t\\\n\t\tfoo -root \\n\n");
    // A text without the list comes back unchanged.
    EXPECT_EQ(saverhack::RemoveEntry("timeout: 1\n"), "timeout: 1\n");
}

}  // namespace
