// Fuzzes the demonstration menu with arbitrary events. Input bytes come in
// pairs: the first picks the kind (even: key, odd: blink tick), the second is
// the key code or phase, any value. After every event the menu's invariants
// must hold; a broken one traps, and AddressSanitizer watches every access.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "demo/demo_menu.h"
#include "demo/demo_params.h"
#include "device/demo_settings.h"
#include "lcd/lcd_panel.h"
#include "menu/menu_edit.h"
#include "port/power_on.h"

namespace {

LcdPanel g_panel;
bool g_writable[256]; /* bytes the demonstration ever writes to the panel */

void Require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void MarkWritable(const char* text)
{
    for (; *text != '\0'; ++text)
        g_writable[static_cast<uint8_t>(*text)] = true;
}

bool IsNode(const MenuNode* node)
{
    if (node == &g_welcomeNode || node == &g_mainMenuNode || node == &g_errorNode)
        return true;
    return node >= g_paramNodes && node < g_paramNodes + PARAM_SCREENS;
}

bool IsNumberScreen(const MenuNode* node)
{
    return node >= g_paramNodes && node < g_paramNodes + PARAM_SCREENS && node != &g_paramNodes[PARAM_TIME_SCREEN];
}

bool InPool(const MenuNode& node, size_t len)
{
    return node.scratch >= g_scratchPool && node.scratch + len <= g_scratchPool + MENU_SCRATCH_POOL_SIZE;
}

void CheckInvariants()
{
    Require(IsNode(g_currentNode));
    const struct {
        uint8_t param, min, max;
    } bounds[] = {{0, 5, 15}, {1, 15, 25}, {2, 0, 23}, {3, 0, 59}, {4, 35, 45}, {5, 45, 55}, {6, 55, 65}};
    for (const auto& b : bounds)
        Require(g_params[b.param] >= b.min && g_params[b.param] <= b.max);
    Require(g_mainMenuNode.scratch[0] <= MAIN_MENU_LAST_ENTRY);
    if (g_currentNode == &g_errorNode)
        Require(IsNumberScreen(g_errorNode.parent));
    Require(InPool(g_mainMenuNode, 1) && InPool(g_errorNode, 1));
    for (uint8_t i = 0; i < PARAM_SCREENS; ++i)
        Require(InPool(g_paramNodes[i], i == PARAM_TIME_SCREEN ? 3 : 1));
    Require(g_scratchNext == g_scratchPool + 10);
    for (uint8_t ch : g_panel.m_lcdText)
        Require(g_writable[ch]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MarkWritable(" 0123456789:Welcome toMorvex Ver:1.3Menuokcancel Error:Parameter");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_panel = LcdPanel{};
    RestoreDemoSettings();
    DevicePowerOn(&g_panel);
    CheckInvariants();
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t value = data[i + 1];
        if ((data[i] & 1) == 0) {
            MenuNode* const covered = g_currentNode == &g_errorNode ? g_errorNode.parent : nullptr;
            MenuDispatch(MENU_EVENT_KEY, &value);
            if (covered != nullptr)
                Require(g_currentNode == covered); /* any key returns to exactly that screen */
        } else {
            MenuDispatch(MENU_EVENT_BLINK, &value);
        }
        CheckInvariants();
    }
    return 0;
}
