/*
 * Checks the key handlers behind the number and time screens by calling them directly on local
 * bytes, then looks at those bytes and at the node the menu ended on. A bounded value raises the
 * error screen when a step would pass its limit, a time field just stays, and cancel goes back in
 * both. The handlers move the global menu, so calls that may navigate need a panel and an entered
 * node first.
 */
#include <gtest/gtest.h>

#include "demo/demo_params.h"
#include "menu/menu_edit.h"
#include "recording_panel.h"

namespace {

struct BoundedCase {
    uint8_t value, max, min, key;
    uint8_t wantValue;
    uint8_t wantError; /* 0: no error screen */
    bool wantBack;
};

TEST(EditBoundedValue, StepsWithinBoundsAndRaisesAtThem)
{
    // Only the bound in the direction of the step counts: 20 with maximum 15 refuses plus and
    // stays 20, but minus gives 19 without an error although that is still too high. Keys with no
    // meaning here leave both value and screen alone.
    const BoundedCase cases[] = {
        {10, 15, 5, KEY_PLUS, 11, 0, false},
        {10, 15, 5, KEY_MINUS, 9, 0, false},
        {15, 15, 5, KEY_PLUS, 15, ERR_ABOVE_MAX, false},
        {5, 15, 5, KEY_MINUS, 5, ERR_BELOW_MIN, false},
        {20, 15, 5, KEY_PLUS, 20, ERR_ABOVE_MAX, false}, /* loaded above the bound */
        {20, 15, 5, KEY_MINUS, 19, 0, false},
        {7, 7, 7, KEY_PLUS, 7, ERR_ABOVE_MAX, false},
        {7, 7, 7, KEY_MINUS, 7, ERR_BELOW_MIN, false},
        {0, 255, 0, KEY_MINUS, 0, ERR_BELOW_MIN, false}, /* unsigned: no wrap to 255 */
        {255, 255, 0, KEY_PLUS, 255, ERR_ABOVE_MAX, false},
        {10, 15, 5, KEY_OK, 10, 0, false},
        {10, 15, 5, KEY_SWITCH, 10, 0, false},
        {10, 15, 5, 0, 10, 0, false},
        {10, 15, 5, 200, 10, 0, false},
        {10, 15, 5, KEY_CANCEL, 10, 0, true},
    };
    for (const BoundedCase& k : cases) {
        DemoDevice device;
        MenuEnter(&g_paramNodes[1]);
        uint8_t value = k.value;
        EditBoundedValue(k.key, &value, k.max, k.min);
        SCOPED_TRACE(
            testing::Message() << int(k.value) << " in [" << int(k.min) << "," << int(k.max) << "] key " << int(k.key));
        EXPECT_EQ(value, k.wantValue);
        if (k.wantError != 0) {
            EXPECT_EQ(g_currentNode, &g_errorNode);
            // The error node hangs under the screen that raised it, which gives a dismissing key
            // its way back.
            EXPECT_EQ(g_errorNode.parent, &g_paramNodes[1]);
            EXPECT_EQ(g_errorNode.scratch[0], k.wantError);
        } else {
            EXPECT_EQ(g_currentNode, k.wantBack ? &g_mainMenuNode : &g_paramNodes[1]);
        }
    }
}

TEST(EditBoundedValue, ErrorScreenShowsTheCodeAndAnyKeyReturns)
{
    for (uint8_t dismiss : std::initializer_list<uint8_t>{KEY_OK, KEY_CANCEL, KEY_PLUS, KEY_MINUS, KEY_SWITCH, 0, 99}) {
        DemoDevice device;
        MenuEnter(&g_paramNodes[3]);
        // Already at the minimum, so a single minus raises the error.
        uint8_t value = 35;
        EditBoundedValue(KEY_MINUS, &value, 45, 35);
        EXPECT_EQ(device.Text(), Screen("Error:02", ""));
        device.Tick(1); /* nothing blinks on the error screen */
        device.Tick(0);
        EXPECT_EQ(device.Text(), Screen("Error:02", ""));
        device.Key(dismiss);
        EXPECT_EQ(g_currentNode, &g_paramNodes[3]) << int(dismiss);
        EXPECT_EQ(device.Text(), Screen("Parameter4:", "")) << int(dismiss);
    }
}

struct TimeCase {
    uint8_t hour, minute, selector, key;
    uint8_t wantHour, wantMinute, wantSelector;
};

TEST(EditTimeValue, StepsTheSelectedFieldWithoutWrapping)
{
    const TimeCase cases[] = {
        {12, 40, 0, KEY_PLUS, 13, 40, 0},
        {23, 40, 0, KEY_PLUS, 23, 40, 0},
        {0, 40, 0, KEY_MINUS, 0, 40, 0},
        {12, 40, 1, KEY_PLUS, 12, 41, 1},
        {12, 59, 1, KEY_PLUS, 12, 59, 1},
        {12, 0, 1, KEY_MINUS, 12, 0, 1},
        {12, 40, 0, KEY_SWITCH, 12, 40, 1},
        {12, 40, 1, KEY_SWITCH, 12, 40, 0},
        {12, 40, 7, KEY_SWITCH, 12, 40, 0}, /* any non-zero selector means the minute */
        {12, 40, 7, KEY_PLUS, 12, 41, 7},
        {12, 40, 0, KEY_OK, 12, 40, 0},
        {12, 40, 0, 9, 12, 40, 0},
    };
    // No device is set up in this loop, so the table leaves out KEY_CANCEL, which would move the
    // menu; the next test covers it.
    for (const TimeCase& k : cases) {
        // Filled by position, so this relies on TIME_HOUR, TIME_MINUTE and TIME_SELECTOR being 0,
        // 1 and 2.
        uint8_t fields[TIME_FIELDS] = {k.hour, k.minute, k.selector};
        EditTimeValue(k.key, fields);
        SCOPED_TRACE(testing::Message() << int(k.hour) << ":" << int(k.minute) << " sel " << int(k.selector) << " key "
                                        << int(k.key));
        EXPECT_EQ(fields[TIME_HOUR], k.wantHour);
        EXPECT_EQ(fields[TIME_MINUTE], k.wantMinute);
        EXPECT_EQ(fields[TIME_SELECTOR], k.wantSelector);
    }
}

TEST(EditTimeValue, CancelGoesBackAndNoErrorScreenEverShows)
{
    DemoDevice device;
    MenuEnter(&g_paramNodes[PARAM_TIME_SCREEN]);
    uint8_t fields[TIME_FIELDS] = {23, 59, 0};
    EditTimeValue(KEY_PLUS, fields);
    EXPECT_EQ(g_currentNode, &g_paramNodes[PARAM_TIME_SCREEN]);
    EditTimeValue(KEY_CANCEL, fields);
    EXPECT_EQ(g_currentNode, &g_mainMenuNode);
}

TEST(ErrorScreen, UnpreparedErrorNodeIsNeverPushed)
{
    RecordingPanel panel;
    g_pLcdDlg = &panel;
    MenuEngineReset();
    // Wiped and given no MenuNodeInit afterwards, the error node is unprepared. A plus at the
    // maximum 15 would normally raise it, yet the menu must stay on the number screen.
    g_errorNode = MenuNode{};
    MenuNodeInit(&g_paramNodes[0], nullptr, nullptr, 1);
    MenuEnter(&g_paramNodes[0]);
    uint8_t value = 15;
    EditBoundedValue(KEY_PLUS, &value, 15, 5);
    EXPECT_EQ(g_currentNode, &g_paramNodes[0]);
    g_pLcdDlg = nullptr;
}

} // namespace
