// Reads what the engine's host build remembers of a refused request.
#include "pool_warning.h"

#include "menu/menu_node.h"

#if !BRELLIX_POOL_AUDIT
#error "host code is built with BRELLIX_POOL_AUDIT=1"
#endif

bool WarnPoolShortfall(const char* program, std::FILE* stream)
{
    const MenuPoolShortfall& s = g_poolShortfall;
    if (s.order == 0)
        return false;
    std::fprintf(stream,
        "%s: warning: scratch pool exhausted: node %u in set-up order (its MenuNodeInit call) asked for %u "
        "bytes, %u of the pool's %u were left; the node gets none and ignores every event\n",
        program, s.order, s.asked, s.left, s.pool);
    return true;
}
