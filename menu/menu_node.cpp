// Menu engine: node preparation, navigation and dispatch.
#include "menu_node.h"

MenuNode* g_currentNode = nullptr;
uint8_t g_scratchPool[MENU_SCRATCH_POOL_SIZE];
uint8_t* g_scratchNext = g_scratchPool;
#if BRELLIX_POOL_AUDIT
MenuPoolShortfall g_poolShortfall;
static uint8_t s_nodesPrepared; /* MenuNodeInit calls since power-on */
static uint16_t s_run = 1;      /* this power-on, never 0: nodes never prepared hold 0 */
MenuMistakeFn g_menuMistakeFn = nullptr;

bool MenuNodePrepared(const MenuNode* node)
{
    return node->auditRun == s_run;
}

void MenuReportMistake(uint8_t mistake, const MenuNode* node)
{
    if (g_menuMistakeFn == nullptr)
        return;
    const uint8_t order = g_currentNode != nullptr && MenuNodePrepared(g_currentNode) ? g_currentNode->auditOrder : 0;
    g_menuMistakeFn(mistake, node, order);
}

static void AuditEntered(const MenuNode* node)
{
    if (!MenuNodePrepared(node))
        MenuReportMistake(MENU_MISTAKE_UNPREPARED_NODE, node);
}
#endif

void MenuNodeInit(MenuNode* node, MenuEventFn onEvent, MenuNode* parent, uint8_t scratchLen)
{
    node->parent = parent;
    node->onShow = nullptr;
    node->onLeave = nullptr;
    node->onReturn = nullptr;
    /* Compare against what is left rather than forming a pointer past the
       pool's end: the pool never hands out or zeroes a byte beyond itself. */
    const uint8_t left = static_cast<uint8_t>(g_scratchPool + MENU_SCRATCH_POOL_SIZE - g_scratchNext);
#if BRELLIX_POOL_AUDIT
    ++s_nodesPrepared;
    node->auditRun = s_run;
    node->auditOrder = s_nodesPrepared;
    if (scratchLen > left && g_poolShortfall.order == 0)
        g_poolShortfall = MenuPoolShortfall{s_nodesPrepared, scratchLen, left, MENU_SCRATCH_POOL_SIZE};
#endif
    if (scratchLen > left) {
        node->scratch = nullptr;
        node->onEvent = nullptr;
        return;
    }
    node->onEvent = onEvent;
    node->scratch = g_scratchNext;
    for (uint8_t i = 0; i < scratchLen; ++i)
        g_scratchNext[i] = 0;
    g_scratchNext += scratchLen;
}

void MenuNodeSetViews(MenuNode* node, MenuViewFn onShow, MenuViewFn onLeave, MenuViewFn onReturn)
{
    if (node->scratch == nullptr)
        return; /* a node the pool could not serve would draw through null */
    node->onShow = onShow;
    node->onLeave = onLeave;
    node->onReturn = onReturn;
}

void MenuEnter(MenuNode* node)
{
#if BRELLIX_POOL_AUDIT
    AuditEntered(node);
#endif
    if (g_currentNode != nullptr && g_currentNode->onLeave != nullptr)
        g_currentNode->onLeave(g_currentNode);
    g_currentNode = node;
    if (node->onShow != nullptr)
        node->onShow(node);
}

void MenuBack()
{
    if (g_currentNode != nullptr && g_currentNode->parent != nullptr)
        MenuEnter(g_currentNode->parent);
}

void MenuPush(MenuNode* node)
{
#if BRELLIX_POOL_AUDIT
    AuditEntered(node);
#endif
    node->parent = g_currentNode;
    g_currentNode = node;
    if (node->onShow != nullptr)
        node->onShow(node);
}

void MenuReturn()
{
    if (g_currentNode == nullptr)
        return;
    MenuNode* const p = g_currentNode->parent;
    if (p == nullptr)
        return;
    g_currentNode = p;
    if (p->onReturn != nullptr)
        p->onReturn(p);
    else if (p->onShow != nullptr)
        p->onShow(p);
}

void MenuDispatch(uint8_t kind, const uint8_t* data)
{
    if (g_currentNode != nullptr && g_currentNode->onEvent != nullptr)
        g_currentNode->onEvent(g_currentNode, kind, data);
}

void MenuEngineReset()
{
    g_currentNode = nullptr;
    g_scratchNext = g_scratchPool;
    for (uint8_t i = 0; i < MENU_SCRATCH_POOL_SIZE; ++i)
        g_scratchPool[i] = 0;
#if BRELLIX_POOL_AUDIT
    g_poolShortfall = MenuPoolShortfall{};
    s_nodesPrepared = 0;
    s_run = static_cast<uint16_t>(s_run == 0xFFFF ? 1 : s_run + 1); /* nodes prepared before are not now */
#endif
}
