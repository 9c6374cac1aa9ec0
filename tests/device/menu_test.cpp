#include <gtest/gtest.h>

#include <string>

#include "menu/menu_node.h"

namespace {

// Every callback appends "<what>:<node name>" so tests can check order.
std::string g_log;
MenuNode a, b, c;

const char* NameOf(const MenuNode* n)
{
    return n == &a ? "a" : n == &b ? "b" : n == &c ? "c" : "?";
}
void Log(const char* what, const MenuNode* n)
{
    g_log += std::string(what) + ":" + NameOf(n) + " ";
}
void Show(MenuNode* n)
{
    Log("show", n);
    EXPECT_EQ(g_currentNode, n); /* already current while it draws */
}
void Leave(MenuNode* n)
{
    Log("leave", n);
    EXPECT_EQ(g_currentNode, n); /* still current while it leaves */
}
void Return(MenuNode* n)
{
    Log("return", n);
}
void Event(MenuNode* n, uint8_t kind, const uint8_t* data)
{
    Log(kind == MENU_EVENT_KEY ? "key" : "blink", n);
    g_log += std::to_string(*data) + " ";
}

struct MenuEngine : ::testing::Test {
    void SetUp() override
    {
        MenuEngineReset();
        g_log.clear();
    }
    static void Prepare(MenuNode* n, MenuNode* parent, uint8_t scratch, MenuViewFn onReturn = nullptr)
    {
        MenuNodeInit(n, Event, parent, scratch);
        MenuNodeSetViews(n, Show, Leave, onReturn);
    }
};

TEST_F(MenuEngine, NoCurrentNodeMeansNothingHappens)
{
    const uint8_t key = KEY_OK;
    MenuDispatch(MENU_EVENT_KEY, &key);
    MenuBack();
    MenuReturn();
    EXPECT_EQ(g_currentNode, nullptr);
    EXPECT_EQ(g_log, "");
}

TEST_F(MenuEngine, EnterLeavesTheOldNodeThenShowsTheNewOne)
{
    Prepare(&a, nullptr, 0);
    Prepare(&b, &a, 0);
    MenuEnter(&a);
    MenuEnter(&b);
    MenuEnter(&b); /* re-entering the current node leaves and shows it */
    EXPECT_EQ(g_log, "show:a leave:a show:b leave:b show:b ");
    EXPECT_EQ(b.parent, &a);
}

TEST_F(MenuEngine, BackGoesToTheParentThroughShowNeverReturn)
{
    Prepare(&a, nullptr, 0, Return);
    Prepare(&b, &a, 0);
    MenuEnter(&b);
    g_log.clear();
    MenuBack();
    EXPECT_EQ(g_log, "leave:b show:a ");
    g_log.clear();
    MenuBack(); /* a is a root */
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(g_currentNode, &a);
}

TEST_F(MenuEngine, PushCoversWithoutLeavingAndReturnUsesOnReturn)
{
    Prepare(&a, nullptr, 0, Return);
    Prepare(&b, nullptr, 0);
    Prepare(&c, &b, 0); /* a tree parent that MenuPush replaces */
    MenuEnter(&a);
    g_log.clear();
    MenuPush(&c);
    EXPECT_EQ(c.parent, &a);
    MenuReturn();
    EXPECT_EQ(g_log, "show:c return:a ");
    EXPECT_EQ(g_currentNode, &a);
    EXPECT_EQ(c.parent, &a); /* the returning node keeps its link */
}

TEST_F(MenuEngine, ReturnWithoutOnReturnShowsTheParent)
{
    Prepare(&a, nullptr, 0);
    Prepare(&c, nullptr, 0);
    MenuEnter(&a);
    MenuPush(&c);
    g_log.clear();
    MenuReturn();
    EXPECT_EQ(g_log, "show:a ");
    g_log.clear();
    MenuReturn(); /* a has no parent */
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(g_currentNode, &a);
}

TEST_F(MenuEngine, DispatchPassesKindAndDataOrIsSwallowed)
{
    Prepare(&a, nullptr, 0);
    MenuEnter(&a);
    g_log.clear();
    const uint8_t phase = 7;
    MenuDispatch(MENU_EVENT_BLINK, &phase);
    EXPECT_EQ(g_log, "blink:a 7 ");

    MenuNodeInit(&b, nullptr, nullptr, 0); /* no event callback */
    MenuEnter(&b);
    g_log.clear();
    MenuDispatch(MENU_EVENT_BLINK, &phase);
    EXPECT_EQ(g_log, "");
}

TEST_F(MenuEngine, InitClearsViewsSoSetViewsMustFollow)
{
    Prepare(&a, nullptr, 0, Return);
    MenuNodeInit(&a, Event, nullptr, 0);
    EXPECT_EQ(a.onShow, nullptr);
    EXPECT_EQ(a.onLeave, nullptr);
    EXPECT_EQ(a.onReturn, nullptr);
}

TEST_F(MenuEngine, ScratchIsZeroedOnceAndHandedOutInOrder)
{
    for (uint8_t& byte : g_scratchPool)
        byte = 0xAA;
    Prepare(&a, nullptr, 2);
    Prepare(&b, nullptr, 0);
    Prepare(&c, nullptr, 3);
    EXPECT_EQ(a.scratch, g_scratchPool);
    EXPECT_EQ(b.scratch, g_scratchPool + 2); /* shares c's address */
    EXPECT_EQ(c.scratch, g_scratchPool + 2);
    EXPECT_EQ(g_scratchNext, g_scratchPool + 5);
    EXPECT_EQ(g_scratchPool[4], 0);
    EXPECT_EQ(g_scratchPool[5], 0xAA);

    a.scratch[1] = 9;
    MenuEnter(&a);
    MenuEnter(&c);
    MenuEnter(&a);
    EXPECT_EQ(a.scratch[1], 9);
}

// The pool never hands out, zeroes or lets a node write a byte past its end.
// A request that does not fit leaves the node inert and the cursor in place.
TEST_F(MenuEngine, ExhaustedPoolLeavesTheNodeInert)
{
    struct Case {
        uint8_t first, second;
        bool secondFits;
    };
    const Case cases[]
        = {{16, 0, true}, {16, 1, false}, {10, 6, true}, {10, 7, false}, {0, 17, false}, {0, 255, false}};
    for (const Case& k : cases) {
        MenuEngineReset();
        g_log.clear();
        Prepare(&a, nullptr, k.first);
        Prepare(&b, nullptr, k.second);
        SCOPED_TRACE(std::to_string(k.first) + "+" + std::to_string(k.second));
        EXPECT_EQ(b.scratch != nullptr, k.secondFits);
        EXPECT_LE(g_scratchNext, g_scratchPool + MENU_SCRATCH_POOL_SIZE);
        if (k.secondFits)
            continue;
        EXPECT_EQ(g_scratchNext, g_scratchPool + k.first);
        EXPECT_EQ(b.onShow, nullptr);
        EXPECT_EQ(b.onEvent, nullptr);
        MenuEnter(&b);
        const uint8_t key = KEY_OK;
        MenuDispatch(MENU_EVENT_KEY, &key);
        EXPECT_EQ(g_log, "");                                     /* neither drawn nor handed the key */
        Prepare(&c, nullptr, static_cast<uint8_t>(16 - k.first)); /* what is left still serves */
        EXPECT_NE(c.scratch, nullptr);
    }
}

} // namespace
