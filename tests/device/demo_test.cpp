/*
 * Drives the demonstration firmware with key presses and blink ticks and compares what reaches a
 * recording panel, as whole screens through Text() or as the ordered cells in drawn. A key goes to
 * the current menu node, which edits a working copy in scratch memory; ok stores that copy in
 * g_params, and a number or time appears only on a tick. Settings, nodes and scratch memory are
 * globals, so a test powers the firmware on first and counts from the defaults 10, 20, 12:40, 40,
 * 50 and 60.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "demo/demo_params.h"
#include "menu/menu_edit.h"
#include "recording_panel.h"

namespace {

const std::string kWelcome = Screen("   Welcome to", " Morvex Ver:1.3");
std::string MainMenu(const char* entry)
{
    return Screen(std::string("     Menu") + entry, "ok        cancel");
}

TEST(DemoSetup, ShowsTheWelcomeScreenAndLaysOutThePool)
{
    RecordingPanel panel;
    RestoreDemoSettings();
    DevicePowerOn(&panel);
    EXPECT_EQ(panel.Text(), kWelcome);
    EXPECT_EQ(g_currentNode, &g_welcomeNode);
    // The leading blanks of the two lines are not drawn: after 32 cleared cells, "Welcome to"
    // takes 10 cells from column 3 and "Morvex Ver:1.3" takes 14 from column 1, 56 in all.
    ASSERT_EQ(panel.drawn.size(), 32u + 10 + 14); /* clear, then the two lines */

    // Scratch memory is laid out in this order. Parameter3 at offset 3 takes three bytes, for
    // hour, minute and selector, and the others take one, so Parameter4 begins at 6 and the next
    // free byte is 10.
    const MenuNode* const inPoolOrder[] = {&g_mainMenuNode, &g_paramNodes[0], &g_paramNodes[1], &g_paramNodes[2],
        &g_paramNodes[3], &g_paramNodes[4], &g_paramNodes[5], &g_errorNode};
    const uint8_t offsets[] = {0, 1, 2, 3, 6, 7, 8, 9};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(inPoolOrder[i]->scratch, g_scratchPool + offsets[i]) << i;
    EXPECT_EQ(g_scratchNext, g_scratchPool + 10);
    EXPECT_EQ(g_welcomeNode.parent, nullptr);
    EXPECT_EQ(g_mainMenuNode.parent, &g_welcomeNode);
    for (const MenuNode& n : g_paramNodes)
        EXPECT_EQ(n.parent, &g_mainMenuNode);
    // This hook sets Parameter1 apart from Parameter2: after an error screen the first keeps its
    // edit, the second reloads the stored value.
    EXPECT_EQ(g_paramNodes[0].onReturn, Param1Return);
    EXPECT_EQ(g_paramNodes[1].onReturn, nullptr);
    // The panel is a local, so the global must not keep its address after the test.
    g_pLcdDlg = nullptr;
}

// Every screen of the demonstration menu, byte for byte.
TEST(DemoScreens, EveryScreenExactly)
{
    // The keys are sent first, then the ticks, so a case cannot press a key between two phases;
    // tests that need this drive the device themselves.
    struct Case {
        const char* name;
        std::vector<uint8_t> keys;
        std::vector<uint8_t> phases;
        std::string want;
    };
    // A literal 3 acts as plus and a 4 as minus. Seven steps up still end at entry 05, the last
    // one. For error 01, five steps take Parameter1 from 10 to its maximum 15 and the sixth raises
    // the error; for error 02 five steps reach 5 first.
    const Case cases[] = {
        {"welcome", {}, {}, kWelcome},
        {"welcome ignores cancel and ticks", {KEY_CANCEL, KEY_PLUS, KEY_SWITCH}, {0, 1}, kWelcome},
        {"main menu", {KEY_OK}, {1}, MainMenu("00")},
        {"main menu entry 5", {KEY_OK, 3, 3, 3, 3, 3, 3, 3}, {}, MainMenu("05")},
        {"main menu switch", {KEY_OK, KEY_SWITCH}, {}, MainMenu("00")},
        {"back to welcome", {KEY_OK, KEY_CANCEL}, {}, kWelcome},
        {"Parameter1 on", {KEY_OK, KEY_OK}, {1}, Screen("Parameter1:", "       10")},
        {"Parameter1 off", {KEY_OK, KEY_OK}, {1, 0}, Screen("Parameter1:", "")},
        {"Parameter2 on", {KEY_OK, KEY_PLUS, KEY_OK}, {0, 1}, Screen("Parameter2:", "       20")},
        {"Parameter3 on", {KEY_OK, 3, 3, KEY_OK}, {1}, Screen("Parameter3:", "     12:40")},
        {"Parameter3 hour off", {KEY_OK, 3, 3, KEY_OK}, {1, 0}, Screen("Parameter3:", "       :40")},
        {"Parameter3 minute off", {KEY_OK, 3, 3, KEY_OK, KEY_SWITCH}, {1, 0}, Screen("Parameter3:", "     12:")},
        {"Parameter4 on", {KEY_OK, 3, 3, 3, KEY_OK}, {1}, Screen("Parameter4:", "       40")},
        {"Parameter5 on", {KEY_OK, 3, 3, 3, 3, KEY_OK}, {1}, Screen("Parameter5:", "       50")},
        {"Parameter6 on", {KEY_OK, 3, 3, 3, 3, 3, KEY_OK}, {1}, Screen("Parameter6:", "       60")},
        {"error 01", {KEY_OK, KEY_OK, 3, 3, 3, 3, 3, 3}, {1}, Screen("Error:01", "")},
        {"error 02", {KEY_OK, KEY_OK, 4, 4, 4, 4, 4, 4}, {1}, Screen("Error:02", "")},
    };
    for (const Case& c : cases) {
        // A new device for each case starts at the welcome screen with entry 00 again; an entry
        // kept from the case before would send the same keys to another screen.
        DemoDevice device;
        for (uint8_t k : c.keys)
            device.Key(k);
        for (uint8_t p : c.phases)
            device.Tick(p);
        EXPECT_EQ(device.Text(), c.want) << c.name;
    }
}

// Entering a number screen leaves row 1 blank until an on-phase tick, and
// every tick redraws exactly columns 7-8 of row 1.
TEST(DemoScreens, NumberScreensBlinkTheirValueInBothPhases)
{
    const struct {
        uint8_t entry;
        const char* value;
    } cases[] = {{0, "10"}, {1, "20"}, {3, "40"}, {4, "50"}, {5, "60"}};
    for (const auto& c : cases) {
        DemoDevice device;
        device.Key(KEY_OK);
        for (uint8_t i = 0; i < c.entry; ++i)
            device.Key(KEY_PLUS);
        device.Key(KEY_OK);
        const std::string title = "Parameter" + std::to_string(c.entry + 1) + ":";
        EXPECT_EQ(device.Text(), Screen(title, "")) << title;

        device.panel.drawn.clear();
        device.Tick(1);
        EXPECT_EQ(
            device.panel.drawn, (std::vector<DrawnCell>{{7, 1, uint8_t(c.value[0])}, {8, 1, uint8_t(c.value[1])}}));
        device.panel.drawn.clear();
        device.Tick(0);
        EXPECT_EQ(device.panel.drawn, (std::vector<DrawnCell>{{7, 1, ' '}, {8, 1, ' '}}));
        device.Tick(2); /* any non-zero phase is on */
        EXPECT_EQ(device.Text(), Screen(title, std::string("       ") + c.value)) << title;
    }
}

TEST(DemoScreens, TimeScreenBlinksOnlyTheSelectedField)
{
    DemoDevice device;
    device.Keys({KEY_OK, KEY_PLUS, KEY_PLUS, KEY_OK});
    // The colon at column 7 comes with the screen itself; the ticks put the hour in columns 5 and
    // 6 and the minute in 8 and 9.
    EXPECT_EQ(device.Text(), Screen("Parameter3:", "       :"));

    device.panel.drawn.clear();
    device.Tick(1);
    EXPECT_EQ(device.panel.drawn, (std::vector<DrawnCell>{{5, 1, '1'}, {6, 1, '2'}, {8, 1, '4'}, {9, 1, '0'}}));
    device.panel.drawn.clear();
    device.Tick(0); /* hour selected */
    EXPECT_EQ(device.panel.drawn, (std::vector<DrawnCell>{{5, 1, ' '}, {6, 1, ' '}, {8, 1, '4'}, {9, 1, '0'}}));

    device.Key(KEY_SWITCH);
    device.panel.drawn.clear();
    device.Tick(0); /* minute selected */
    // The selected field is drawn first, so the minute's blanks now come before the hour's digits.
    // The lists compare in order, so swapping the two draws would fail here even though the screen
    // looked the same.
    EXPECT_EQ(device.panel.drawn, (std::vector<DrawnCell>{{8, 1, ' '}, {9, 1, ' '}, {5, 1, '1'}, {6, 1, '2'}}));
    device.Tick(1);
    EXPECT_EQ(device.Text(), Screen("Parameter3:", "     12:40"));
}

TEST(DemoScreens, TimeScreenEditsStoresAndKeepsItsSelector)
{
    DemoDevice device;
    device.Keys({KEY_OK, KEY_PLUS, KEY_PLUS, KEY_OK});
    // Eleven presses reach 23; the other four change nothing and, unlike on a number screen, raise
    // no error, or the switch below would only dismiss it.
    for (int i = 0; i < 15; ++i)
        device.Key(KEY_PLUS); /* 12 -> 23, then stays */
    device.Keys({KEY_SWITCH, KEY_MINUS, KEY_OK});
    EXPECT_EQ(g_params[PARAM_HOUR], 23);
    EXPECT_EQ(g_params[PARAM_MINUTE], 39);
    EXPECT_EQ(device.Text(), MainMenu("02"));

    device.Key(KEY_OK); /* back in: the minute is still selected */
    device.Tick(0);
    EXPECT_EQ(device.Text(), Screen("Parameter3:", "     23:"));
    // The step to 40 stays in the working copy and cancel drops it.
    device.Keys({KEY_PLUS, KEY_CANCEL});
    EXPECT_EQ(g_params[PARAM_MINUTE], 39);
}

// The road of one key press, end to end, cell by cell.
TEST(DemoRoad, OkOnEntryOneThenPlusThenOk)
{
    DemoDevice device;
    device.Keys({KEY_OK, KEY_PLUS});
    EXPECT_EQ(device.Text(), MainMenu("01"));

    device.panel.drawn.clear();
    device.Key(KEY_OK);
    std::vector<DrawnCell> want;
    // The clear goes column by column, both rows of one column before the next. With the 11
    // characters of the title this makes 43 cells.
    for (uint8_t col = 0; col < 16; ++col) {
        want.push_back({col, 0, ' '});
        want.push_back({col, 1, ' '});
    }
    const std::string title = "Parameter2:";
    for (size_t col = 0; col < title.size(); ++col)
        want.push_back({uint8_t(col), 0, uint8_t(title[col])});
    EXPECT_EQ(device.panel.drawn, want);
    EXPECT_EQ(device.Text(), Screen("Parameter2:", ""));

    device.Tick(1);
    EXPECT_EQ(device.Text(), Screen("Parameter2:", "       20"));
    device.Tick(0);
    EXPECT_EQ(device.Text(), Screen("Parameter2:", ""));
    // A step changes the working copy alone: g_params[1] remains 20 until ok, and the panel shows
    // 21 on the next on-phase tick.
    device.Key(KEY_PLUS);
    EXPECT_EQ(device.Text(), Screen("Parameter2:", "")); /* no redraw on a step */
    device.Tick(1);
    EXPECT_EQ(device.Text(), Screen("Parameter2:", "       21"));
    device.Key(KEY_OK);
    EXPECT_EQ(g_params[1], 21);
    EXPECT_EQ(device.Text(), MainMenu("01"));
    EXPECT_EQ(g_currentNode, &g_mainMenuNode);
}

// The sixth plus hits the maximum 15 and opens the error screen. The cancel that dismisses it is
// used up there and does not also leave Parameter1, which comes back with 15 still unsaved until
// ok.
TEST(DemoParams, Parameter1KeepsItsEditAcrossTheErrorScreen)
{
    DemoDevice device;
    device.Keys({KEY_OK, KEY_OK, KEY_PLUS, KEY_PLUS, KEY_PLUS, KEY_PLUS, KEY_PLUS}); /* 10 -> 15 */
    device.Key(KEY_PLUS);
    EXPECT_EQ(device.Text(), Screen("Error:01", ""));
    device.Key(KEY_CANCEL); /* only dismisses */
    EXPECT_EQ(device.Text(), Screen("Parameter1:", ""));
    device.Tick(1);
    EXPECT_EQ(device.Text(), Screen("Parameter1:", "       15"));
    EXPECT_EQ(g_params[0], 10);
    device.Key(KEY_OK);
    EXPECT_EQ(g_params[0], 15);
}

// Five steps bring each value to its bound, such as 20 to 25, and one more key raises the error.
// On return the screen loads the stored 20 again, so the 25 is lost.
TEST(DemoParams, OtherNumberScreensReloadAfterTheErrorScreen)
{
    const struct {
        uint8_t entry, steps, key;
        const char* error;
        const char* reloaded;
    } cases[] = {
        {1, 5, KEY_PLUS, "Error:01", "20"},
        {3, 5, KEY_MINUS, "Error:02", "40"},
        {4, 5, KEY_PLUS, "Error:01", "50"},
        {5, 5, KEY_MINUS, "Error:02", "60"},
    };
    for (const auto& c : cases) {
        DemoDevice device;
        device.Key(KEY_OK);
        for (uint8_t i = 0; i < c.entry; ++i)
            device.Key(KEY_PLUS);
        device.Key(KEY_OK);
        for (uint8_t i = 0; i < c.steps; ++i)
            device.Key(c.key);
        const std::string title = "Parameter" + std::to_string(c.entry + 1) + ":";
        device.Key(c.key);
        EXPECT_EQ(device.Text(), Screen(c.error, "")) << title;
        device.Key(KEY_OK); /* dismisses only: nothing is stored */
        EXPECT_EQ(device.Text(), Screen(title, ""));
        device.Tick(1);
        EXPECT_EQ(device.Text(), Screen(title, std::string("       ") + c.reloaded));
    }
}

TEST(DemoParams, CancelAndSwitchNeverStore)
{
    DemoDevice device;
    device.Keys({KEY_OK, KEY_PLUS, KEY_PLUS, KEY_PLUS, KEY_OK, KEY_MINUS, KEY_SWITCH, KEY_SWITCH, KEY_CANCEL});
    EXPECT_EQ(device.Text(), MainMenu("03"));
    const uint8_t defaults[PARAM_COUNT] = PARAM_DEFAULTS;
    EXPECT_EQ(0, memcmp(g_params, defaults, PARAM_COUNT));
    device.Keys({KEY_OK, KEY_SWITCH, KEY_OK}); /* switch then ok stores the unchanged 40 */
    EXPECT_EQ(0, memcmp(g_params, defaults, PARAM_COUNT));
}

TEST(DemoMainMenu, EntryStopsAtItsEndsAndIsKept)
{
    DemoDevice device;
    device.Keys({KEY_OK, KEY_MINUS});
    EXPECT_EQ(device.Text(), MainMenu("00"));
    device.panel.drawn.clear();
    device.Key(KEY_MINUS); /* redrawn even though nothing changed */
    EXPECT_EQ(device.panel.drawn, (std::vector<DrawnCell>{{9, 0, '0'}, {10, 0, '0'}}));
    // Three steps from 00 select entry 03, and neither opening a parameter screen nor leaving for
    // the welcome screen resets it.
    device.Keys({KEY_PLUS, KEY_PLUS, KEY_PLUS});
    device.Keys({KEY_OK, KEY_CANCEL}); /* into Parameter4 and back */
    EXPECT_EQ(device.Text(), MainMenu("03"));
    device.Keys({KEY_CANCEL, KEY_OK}); /* out to welcome and in again */
    EXPECT_EQ(device.Text(), MainMenu("03"));
}

} // namespace
