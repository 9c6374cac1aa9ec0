// Welcome screen, main menu and MenuSetup, the one call that builds the
// demonstration menu tree and shows the welcome screen.
#ifndef BRELLIX_DEMO_MENU_H
#define BRELLIX_DEMO_MENU_H

#include <stdint.h>

#include "menu/menu_node.h"

enum : uint8_t { MAIN_MENU_LAST_ENTRY = 5 };

extern MenuNode g_welcomeNode;
extern MenuNode g_mainMenuNode;

/* MenuSetup (menu/menu_node.h) prepares the nine nodes in pool order and
   enters the welcome screen. */

void WelcomeShow(MenuNode* node);
/** KEY_OK opens the main menu; everything else is ignored. */
void WelcomeEvent(MenuNode* node, uint8_t kind, const uint8_t* data);
void MainMenuShow(MenuNode* node);
/** Select an entry 0-5 with plus/minus, open it with KEY_OK, back with
    KEY_CANCEL. */
void MainMenuEvent(MenuNode* node, uint8_t kind, const uint8_t* data);

#endif
