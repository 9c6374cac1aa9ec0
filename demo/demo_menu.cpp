// Welcome screen, main menu and the set-up of the menu tree.
#include "demo_menu.h"

#include "demo_params.h"
#include "lcd/lcd_text.h"
#include "menu/menu_edit.h"

MenuNode g_welcomeNode;
MenuNode g_mainMenuNode;

void WelcomeShow(MenuNode* node)
{
    (void)node;
    LcdClear();
    LcdPutString(3, 0, LCD_TEXT("Welcome to"));
    LcdPutString(1, 1, LCD_TEXT("Morvex Ver:1.3"));
}

void WelcomeEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    (void)node;
    if (kind == MENU_EVENT_KEY && *data == KEY_OK)
        MenuEnter(&g_mainMenuNode);
}

void MainMenuShow(MenuNode* node)
{
    LcdClear();
    LcdPutString(5, 0, LCD_TEXT("Menu"));
    LcdPutNum2(9, 0, node->scratch[0]);
    LcdPutString(0, 1, LCD_TEXT("ok"));
    LcdPutString(10, 1, LCD_TEXT("cancel"));
}

void MainMenuEvent(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    if (kind != MENU_EVENT_KEY)
        return;
    uint8_t& entry = node->scratch[0];
    switch (*data) {
    case KEY_CANCEL:
        MenuBack();
        break;
    case KEY_OK:
        MenuEnter(&g_paramNodes[entry]);
        break;
    case KEY_PLUS:
    case KEY_MINUS:
        if (*data == KEY_PLUS && entry < MAIN_MENU_LAST_ENTRY)
            ++entry;
        else if (*data == KEY_MINUS && entry > 0)
            --entry;
        LcdPutNum2(9, 0, entry); /* redrawn even at an end */
        break;
    default:
        break;
    }
}

void MenuSetup()
{
    /* The order fixes each node's bytes in the scratch pool. */
    MenuNodeInit(&g_welcomeNode, WelcomeEvent, nullptr, 0);
    MenuNodeSetViews(&g_welcomeNode, WelcomeShow, nullptr, nullptr);
    MenuNodeInit(&g_mainMenuNode, MainMenuEvent, &g_welcomeNode, 1);
    MenuNodeSetViews(&g_mainMenuNode, MainMenuShow, nullptr, nullptr);
    for (uint8_t i = 0; i < PARAM_SCREENS; ++i) {
        /* One pair of calls with the time screen's differences picked as
           arguments: less code than a branch with a pair of its own. */
        MenuNode* const node = &g_paramNodes[i];
        const bool time = i == PARAM_TIME_SCREEN;
        MenuNodeInit(node, time ? TimeParamEvent : ParamEvent, &g_mainMenuNode, time ? TIME_FIELDS : 1);
        MenuNodeSetViews(node, time ? TimeParamShow : ParamShow, nullptr, i == 0 ? Param1Return : nullptr);
    }
    MenuNodeInit(&g_errorNode, ErrorEvent, nullptr, 1);
    MenuNodeSetViews(&g_errorNode, ErrorShow, nullptr, nullptr);
    MenuEnter(&g_welcomeNode);
}
