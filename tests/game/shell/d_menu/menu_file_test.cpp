// The menu file: the generated tree and its dump, keyword placement, child
// links, references, and the reports of bad files.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "game/shell/d_menu/menu_items.h"
#include "game/shell/game_cfg.h"
#include "game/shell/message_texts.h"
#include "tests/game/shell/d_menu/menu_fixture.h"

namespace {

// Built from __FILE__, so the goldens are looked for beside this source and not in the directory
// the test runs in. The closing slash lets callers append a bare file name.
std::string Goldens() {
    return TestSourceFolder(__FILE__) + "goldens/";
}

// Binary mode keeps the line endings as stored, so a comparison is byte for byte. A file that
// cannot be opened reads as an empty string, so a missing golden shows as a mismatch.
std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Goes through DMenuItems on every call, since a new load can replace the table and a failed one
// leaves it null. The index is not checked.
const DMenuItem &Item(u16 i) { return DMenuItems[i]; }

// Copies the child indices in their order, so that one EXPECT_EQ compares both count and contents.
std::vector<u16> Children(u16 i) {
    return std::vector<u16>(Item(i).children, Item(i).children + Item(i).childCount);
}

using MenuFileTest = MenuTest;

TEST_F(MenuFileTest, TheGeneratedTreeParsesAndDumpsAsItsGolden) {
    ASSERT_EQ(DMenuInitialize(), 0);
    EXPECT_LE(DNumMenuItems, DMAXNUMMENUITEMS);
    EXPECT_GT(DNumMenuItems, 150);
    // The first item has the seven tabs first.
    ASSERT_GE(Item(0).childCount, 7);
    // Every handler slot but the placeholders is named by some item.
    std::set<i16> named;
    for (u16 i = 0; i < DNumMenuItems; ++i)
        if (Item(i).flags & MF_HANDLER) named.insert(Item(i).function);
    for (i16 slot = 0; slot < DMENU_HANDLER_SLOTS; ++slot) {
        bool placeholder = slot == 1 || slot == 11 || slot == 21 || slot == 78 || slot == 79;
        // Comparing two bools checks both ways: a real slot no item names fails, and so does a
        // placeholder that some item names.
        EXPECT_EQ(named.count(slot) == 1, !placeholder) << slot;
    }
    for (const char *label : {"INGAMEMENU", "INFOMENU", "STATUSMENU", "RESULTSMENU", "LEAGUEMENU"})
        EXPECT_GE(DFindMenuLabel(label), 0) << label;
    // The results pages' titles, each with its three column headings.
    for (const char *label : {"RESULTSPAGE", "GRIDPAGE", "LEAGUEPAGE"}) {
        const i16 page = DFindMenuLabel(label);
        // Stops here on a negative result, which the cast to u16 below would turn into a huge
        // index.
        ASSERT_GE(page, 0) << label;
        EXPECT_NE(Item((u16)page).text[0], 0) << label;
        EXPECT_EQ(Item((u16)page).childCount, 3) << label;
    }

    // Drops what the load printed, so the text taken below is the dump alone.
    HeadlessClearConsole();
    DMenuDump();
    std::string dump = HeadlessConsoleText();
    std::string path = Goldens() + "menu_dump.txt";
    const char *update = getenv("QEN_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        // The temporary stream closes at the end of this statement, so the golden is complete
        // before it is read back; an updating run then compares the dump with itself.
        std::ofstream(path, std::ios::binary) << dump;
    }
    EXPECT_EQ(dump, ReadAll(path));
}

TEST_F(MenuFileTest, KeywordsDescribeTheItemTheNextItemLineMakes) {
    WriteMenu("MNU\n"
              "@FONT=7\n"         // before the first item: ignored
              "\"first\"\n"
              "@FONT=3\n"         // before the second item's line: its font
              " \"second\"\n"
              "@WALLPAPER=5\n"
              "@XPOS=-2\n"
              "@YPOS=44\n"
              "@STYLE=2\n"
              "@LABEL=AB12.C\n"   // letters and digits only
              "@LONGCLICK\n"
              "@DISABLEINCHAMPIONSHIPXYZ\n" // matched by its prefix
              " T5\n"
              "@FONT=9\n");       // after the last item: nothing
    ASSERT_EQ(DMenuInitialize(), 0);
    ASSERT_EQ(DNumMenuItems, 3);
    // -1 is the font of an item given none. Item 2 has it too: it neither inherits the 3 of the
    // item before nor takes the 9 after it.
    EXPECT_EQ(Item(0).font, -1);
    EXPECT_EQ(Item(1).font, 3);
    EXPECT_EQ(Item(2).font, -1);
    EXPECT_STREQ(Item(2).text, ClassText(5));
    EXPECT_EQ(Item(2).wallpaper, 5);
    EXPECT_EQ(Item(2).x, -2);
    EXPECT_EQ(Item(2).y, 44);
    EXPECT_EQ(Item(2).style, 2);
    EXPECT_STREQ(Item(2).label, "AB12");
    // Compared whole, so a stray flag fails as well; without an @FUNCTION there is no MF_HANDLER.
    EXPECT_EQ(Item(2).flags, MF_LONGCLICK | MF_DISABLEINCHAMPIONSHIP);
    EXPECT_STREQ(Item(0).label, "Q.VARNE");
    EXPECT_EQ(Item(0).depth, 0);
    EXPECT_EQ(Item(1).depth, 1);
}

TEST_F(MenuFileTest, ChildrenAreTheNextDepthUntilTheBranchEnds) {
    // Leading spaces give the depth and lines count from 0: root 0, a 1, b 2, c 3, d 4, e 5. So
    // "e" is the root's second child although three deeper items lie between.
    WriteMenu("MNU\n\"root\"\n \"a\"\n  \"b\"\n   \"c\"\n  \"d\"\n \"e\"\n");
    ASSERT_EQ(DMenuInitialize(), 0);
    EXPECT_EQ(Children(0), (std::vector<u16>{1, 5}));
    EXPECT_EQ(Children(1), (std::vector<u16>{2, 4}));
    EXPECT_EQ(Children(2), (std::vector<u16>{3}));
    EXPECT_EQ(Children(5), (std::vector<u16>{}));

    std::string text = "MNU\n\"root\"\n";
    for (int i = 0; i < 51; ++i) text += " \"child " + std::to_string(i) + "\"\n";
    WriteMenu(text);
    ASSERT_EQ(DMenuInitialize(), 0);
    // Of the 51 children, items 1 to 50 are linked and the last is left out of the list, while the
    // load still succeeds.
    ASSERT_EQ(Item(0).childCount, 50);
    EXPECT_EQ(Item(0).children[49], 50);
}

TEST_F(MenuFileTest, AReferenceCopiesTheFirstLabelKeepingItsDepthAndFlags) {
    WriteMenu("MNU\n"
              "\"root\"\n"
              "@LABEL=SUB\n"
              "@FUNCTION=5\n"
              "@FONT=4\n"
              " \"sub\"\n"
              "  \"leaf\"\n"
              "@LABEL=SUB\n"
              " \"second SUB\"\n"
              "@DISABLEALWAYS\n"
              "   :SUB\n");
    ASSERT_EQ(DMenuInitialize(), 0);
    // Items count root 0, sub 1, leaf 2, second SUB 3, so the reference is item 4.
    const DMenuItem &ref = Item(4);
    EXPECT_TRUE(DMenuItemResolved(4));
    EXPECT_STREQ(ref.text, "sub");
    EXPECT_EQ(ref.depth, 3);
    EXPECT_EQ(ref.function, 5);
    EXPECT_EQ(ref.font, 4);
    // MF_HANDLER comes with the function copied from "sub"; MF_DISABLEALWAYS is the reference's
    // own.
    EXPECT_EQ(ref.flags, MF_HANDLER | MF_REFERENCE | MF_DISABLEALWAYS);
    // The child list holds the target's own index, so the leaf is shared and not duplicated.
    EXPECT_EQ(Children(4), (std::vector<u16>{2}));
}

TEST_F(MenuFileTest, TwoReferencesBeforeTheirLabelBothFindIt) {
    WriteMenu("MNU\n\"root\"\n :LATE\n :LATE\n@LABEL=LATE\n \"late\"\n  \"child\"\n");
    ASSERT_EQ(DMenuInitialize(), 0);
    for (u16 i : {1, 2}) {
        EXPECT_TRUE(DMenuItemResolved(i)) << i;
        EXPECT_STREQ(Item(i).text, "late") << i;
        // The label is on item 3 and its child is item 4, which both references must list.
        EXPECT_EQ(Children(i), (std::vector<u16>{4})) << i;
    }
}

TEST_F(MenuFileTest, AMissingFileGivesMinusOneWithoutAReport) {
    strcpy(FrontEndHdPath, "nowhere\\");
    HeadlessClearConsole();
    EXPECT_EQ(DMenuInitialize(), -1);
    EXPECT_EQ(HeadlessConsoleText(), "");
}

TEST_F(MenuFileTest, TextsPastModuleOneAreEmpty) {
    WriteMenu("MNU\n\"root\"\n T499\n T600\n T-1\n T0\n");
    ASSERT_EQ(DMenuInitialize(), 0);
    EXPECT_STREQ(Item(1).text, "");
    EXPECT_STREQ(Item(2).text, "");
    EXPECT_STREQ(Item(3).text, "");
    // Index 0 is valid, and the item after three empty texts still gets its own.
    EXPECT_STREQ(Item(4).text, ClassText(0));
}

TEST_F(MenuFileTest, LinesOf129CharactersAreReadAndQuotedTextsKeep127) {
    std::string text(200, 'x');
    // Both lines are 129 characters: 9 + 1 + 119, and 1 + 128. With no closing quote the text runs
    // to the line's end, and the second loses its last character to the 127 limit.
    WriteMenu("MNU\n\"root\"\n" + std::string(9, ' ') + "\"" + std::string(119, 'y') + "\n" +
              "\"" + std::string(128, 'z') + "\n");
    ASSERT_EQ(DMenuInitialize(), 0);
    ASSERT_EQ(DNumMenuItems, 3);
    EXPECT_EQ(std::string(Item(1).text), std::string(119, 'y'));
    EXPECT_EQ(std::string(Item(2).text), std::string(127, 'z'));
}

// Each bad file: its report, level and exit code.
struct BadMenu {
    const char *name;
    std::string text;
    // 0 is a fatal report; 1 waits for a key, and the load can go on after it.
    i16 level;
    int code;
    // A regular expression for the death test. For level 1 its first 14 characters are also
    // searched as plain text, so they must hold no escapes.
    const char *report;
};

std::vector<BadMenu> BadMenus() {
    std::string overflow = "MNU\n";
    // The count must exceed DMAXNUMMENUITEMS; if that limit is raised past it, this case no longer
    // overflows.
    for (int i = 0; i < 201; ++i) overflow += "\"item\"\n";
    // The LineLength line is 10 + 1 + 119 = 130 characters, one more than the longest that is
    // read.
    return {
        {"WrongType", "MNX\n\"a\"\n", 0, EC_FILES, "Wrong File type in DMenuInitialize()"},
        {"ItemOverflow", overflow, 0, EC_TABLES,
         "Menu Item overflow in DMenuInitialize\\(\\) - Increase DMAXNUMMENUITEMS!"},
        {"LineLength", "MNU\n\"root\"\n" + std::string(10, ' ') + "\"" + std::string(119, 'y') + "\n",
         0, EC_FILES, "Line Length overflow in DMenuInitialize\\(\\)"},
        {"FunctionTooLarge", "MNU\n@FUNCTION=3\n\"a\"\n@FUNCTION=250\n\"b\"\n", 1, EC_TABLES,
         "Function out of range in DMenuInitialize\\(\\)"},
        {"FunctionEmptySlot", "MNU\n\"a\"\n@FUNCTION=150\n\"b\"\n", 1, EC_TABLES,
         "Function out of range in DMenuInitialize\\(\\)"},
        {"UnknownLabel", "MNU\n\"a\"\n :NOWHERE\n", 1, EC_TABLES,
         "Label not recognised in DDerefItem\\(\\)"},
    };
}

TEST_F(MenuFileTest, BadFilesAreReportedAtTheirLevel) {
    for (const BadMenu &bad : BadMenus()) {
        SCOPED_TRACE(bad.name);
        WriteMenu(bad.text);
        if (bad.level == 0) {
            // The death test loads the file in a child process, so this process has to load it
            // again for the checks below.
            EXPECT_FATAL_REPORT(DMenuInitialize(), bad.code, bad.report);
            // With the report dropped by Warnings: -1 and nothing kept.
            Warnings = -1;
            EXPECT_EQ(DMenuInitialize(), -1);
            EXPECT_EQ(DMenuItems, nullptr);
            EXPECT_EQ(DNumMenuItems, 0);
            // Without this the next cases would run with their reports still dropped.
            Warnings = 2;
        } else {
            EXPECT_SERIOUS_REPORT(DMenuInitialize(), bad.code, bad.report);
            // Answered with another key the reading goes on.
            HeadlessClearConsole();
            // Here the fixture's handler presses Space where the child pressed Q, so the load
            // finishes and returns 0.
            EXPECT_EQ(DMenuInitialize(), 0);
            EXPECT_NE(HeadlessConsoleText().find(std::string(bad.report).substr(0, 14)), std::string::npos);
        }
    }
}

TEST_F(MenuFileTest, ARefusedFunctionKeepsTheItemsHandler) {
    WriteMenu("MNU\n\"a\"\n@FUNCTION=3\n@FUNCTION=250\n@FUNCTION=-1\n\"b\"\n@FUNCTION=150\n\"c\"\n");
    ASSERT_EQ(DMenuInitialize(), 0);
    // Neither 250 nor -1 replaces the 3 accepted before them.
    EXPECT_EQ(Item(1).function, 3);
    EXPECT_EQ(Item(1).flags, MF_HANDLER);
    // The refused 150 sets no MF_HANDLER, and the handler of "b" does not carry over to "c".
    EXPECT_EQ(Item(2).flags, 0u);
}

} // namespace
