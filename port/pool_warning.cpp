// Reads what the engine's host build remembers of a refused request, and
// hears of the mistakes it reports as they happen.
#include "port/pool_warning.h"

#include <string>
#include <vector>

#include "menu/menu_node.h"

#if !BRELLIX_POOL_AUDIT
#error "host code is built with BRELLIX_POOL_AUDIT=1"
#endif

namespace {

std::string s_program; /* a copy: the window passes a temporary */
std::FILE* s_stream = nullptr;

struct Told {
    uint8_t mistake;
    const MenuNode* node;
};
std::vector<Told> s_told; /* a mistake repeated on every key would drown the output */

/* A node by its MenuNodeInit's place in set-up order; 0: no node current. */
std::string NodeText(uint8_t order)
{
    return order == 0 ? "no node (the start screen)" : "node " + std::to_string(order) + " in set-up order";
}

void OnMistake(uint8_t mistake, const MenuNode* node, uint8_t currentOrder)
{
    for (const Told& told : s_told)
        if (told.mistake == mistake && told.node == node)
            return;
    s_told.push_back({mistake, node});
    std::fflush(stdout); /* keep stdout and stderr in the order they happened */
    if (mistake == MENU_MISTAKE_UNPREPARED_NODE)
        std::fprintf(s_stream,
            "%s: warning: a node that no MenuNodeInit prepared since power-on was entered from %s; it has no "
            "callbacks and ignores every event\n",
            s_program.c_str(), NodeText(currentOrder).c_str());
    else
        std::fprintf(s_stream,
            "%s: warning: an editor in %s raised an error, but g_errorNode was never prepared, so no error "
            "screen shows; MenuSetup must call MenuNodeInit(&g_errorNode, ErrorEvent, nullptr, 1) and "
            "MenuNodeSetViews(&g_errorNode, ErrorShow, nullptr, nullptr)\n",
            s_program.c_str(), NodeText(currentOrder).c_str());
    std::fflush(s_stream);
}

} // namespace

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

void WarnFirmwareMistakes(const char* program, std::FILE* stream)
{
    s_program = program;
    s_stream = stream;
    g_menuMistakeFn = OnMistake;
}
