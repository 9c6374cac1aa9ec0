// Menu engine: static MenuNode records, the 16-byte scratch pool, the
// current node, navigation and event dispatch. Knows nothing of displays or
// windows; includes only <stdint.h>.
#ifndef BRELLIX_MENU_NODE_H
#define BRELLIX_MENU_NODE_H

#include <stdint.h>

/** What an event is; its data is always a pointer to one byte. */
enum MenuEventKind : uint8_t {
    MENU_EVENT_KEY = 0,   /* data: a MenuKey code */
    MENU_EVENT_BLINK = 1, /* data: blink phase, 0 = off, other = on */
};

/** Key codes of the five-key pad. */
enum MenuKey : uint8_t {
    KEY_OK = 1,
    KEY_CANCEL = 2,
    KEY_PLUS = 3,
    KEY_MINUS = 4,
    KEY_SWITCH = 5,
};

/* Host builds (BRELLIX_POOL_AUDIT=1) audit the firmware's set-up: they
   remember the first request the pool refused and report mistakes the device
   would hide, so the host can say so; device builds carry none of it. */
#ifndef BRELLIX_POOL_AUDIT
#define BRELLIX_POOL_AUDIT 0
#endif

/* A firmware may choose another pool size at build time (1-255 bytes). */
#ifndef BRELLIX_SCRATCH_POOL_SIZE
#define BRELLIX_SCRATCH_POOL_SIZE 16
#endif
enum : uint8_t { MENU_SCRATCH_POOL_SIZE = BRELLIX_SCRATCH_POOL_SIZE };

struct MenuNode;
typedef void (*MenuViewFn)(MenuNode* node);
typedef void (*MenuEventFn)(MenuNode* node, uint8_t kind, const uint8_t* data);

/** One screen. Statically allocated, never freed; any callback may be null. */
struct MenuNode {
    MenuNode* parent;    /* where MenuBack/MenuReturn go; MenuPush overwrites */
    uint8_t* scratch;    /* private working bytes in the scratch pool */
    MenuViewFn onShow;   /* draw and load working values on becoming current */
    MenuViewFn onLeave;  /* when MenuEnter replaces this node */
    MenuViewFn onReturn; /* instead of onShow when MenuReturn comes back */
    MenuEventFn onEvent; /* every event while current */
#if BRELLIX_POOL_AUDIT
    uint16_t auditRun;  /* the power-on that last prepared it; 0 = never */
    uint8_t auditOrder; /* its MenuNodeInit's place in set-up order */
#endif
};

/** The firmware's one entry point, defined by the firmware: prepare every
    node, then MenuEnter the start screen. Hosts call it once at power-on. */
void MenuSetup();

extern MenuNode* g_currentNode;
extern uint8_t g_scratchPool[MENU_SCRATCH_POOL_SIZE];
extern uint8_t* g_scratchNext;

/** Prepare a node: set its event callback and parent, clear its views and
    hand it scratchLen zeroed bytes from the pool. A request that does not
    fit in what is left of the pool hands out nothing: the node gets a null
    scratch pointer and stays inert (no callbacks, not even later views). */
void MenuNodeInit(MenuNode* node, MenuEventFn onEvent, MenuNode* parent, uint8_t scratchLen);
/** Store the node's three drawing callbacks, each may be null. */
void MenuNodeSetViews(MenuNode* node, MenuViewFn onShow, MenuViewFn onLeave, MenuViewFn onReturn);
/** Make node current: the old node's onLeave runs, then node's onShow. */
void MenuEnter(MenuNode* node);
/** MenuEnter the current node's parent; nothing at a root. */
void MenuBack();
/** Make node current as an overlay whose parent is the node it covers. */
void MenuPush(MenuNode* node);
/** Come back to the parent without onLeave: its onReturn, else its onShow. */
void MenuReturn();
/** Hand one event to the current node; nothing before the first MenuEnter. */
void MenuDispatch(uint8_t kind, const uint8_t* data);
/** Back to the power-on state: no current node, the whole pool free and
    zeroed. For hosts that run the firmware more than once per process. */
void MenuEngineReset();

#if BRELLIX_POOL_AUDIT
struct MenuPoolShortfall {
    uint8_t order; /* which MenuNodeInit since power-on, 1 = first; 0 = none refused */
    uint8_t asked; /* scratch bytes it asked for */
    uint8_t left;  /* bytes the pool had left */
    uint8_t pool;  /* the pool's size, as this firmware was built */
};
extern MenuPoolShortfall g_poolShortfall;

/** Mistakes that pass silently on the device. */
enum MenuMistake : uint8_t {
    MENU_MISTAKE_UNPREPARED_NODE = 1, /* node: entered or pushed, no MenuNodeInit since power-on */
    MENU_MISTAKE_NO_ERROR_NODE = 2,   /* node: whose editor raised an error; g_errorNode never prepared */
};
/** Told of each mistake as it happens, with the order of the node current
    then (0 = none, or not prepared); null: nobody is told. */
typedef void (*MenuMistakeFn)(uint8_t mistake, const MenuNode* node, uint8_t currentOrder);
extern MenuMistakeFn g_menuMistakeFn;
/** Whether node was prepared by MenuNodeInit since the last power-on. */
bool MenuNodePrepared(const MenuNode* node);
/** Tell g_menuMistakeFn, if set, of mistake about node. */
void MenuReportMistake(uint8_t mistake, const MenuNode* node);
#endif

#endif
