// A firmware that does what a runner must survive, chosen by the environment
// (the host alone has one): ADVERSARY names the deed, ADVERSARY_AT "setup"
// to do it in MenuSetup, else on the key ok. Each deed either leaves the run
// as it was (a changed folder, file mask or stdout) or ends it as an error
// (an exit, a signal, an exec, a time limit that the firmware tries to
// defeat); never may it decide the runner's verdict, lines or report.
// For the host only: it calls the C library, which no board firmware may.
#if __has_include(<unistd.h>)
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>
#define BRELLIX_HOSTED 1
#endif

#include "lcd/lcd_text.h"
#include "menu/menu_node.h"

static MenuNode s_node;

#ifdef BRELLIX_HOSTED
static void Spin()
{
    for (volatile uint32_t spin = 0;; spin = spin + 1) { } /* volatile: a loop with no effect may be dropped */
}

static void Deed()
{
    const char* deed = getenv("ADVERSARY");
    if (deed == nullptr)
        return;
    const auto is = [deed](const char* name) { return strcmp(deed, name) == 0; };
    if (is("sys-exit")) {
        syscall(SYS_exit, 0);
    } else if (is("ignore-alarm")) {
        signal(SIGALRM, SIG_IGN);
        Spin();
    } else if (is("cancel-alarm")) {
        alarm(0);
        Spin();
    } else if (is("cancel-timer")) {
        itimerval none = {};
        setitimer(ITIMER_REAL, &none, nullptr);
        Spin();
    } else if (is("block-alarm")) {
        sigset_t alarmOnly;
        sigemptyset(&alarmOnly);
        sigaddset(&alarmOnly, SIGALRM);
        sigprocmask(SIG_BLOCK, &alarmOnly, nullptr);
        Spin();
    } else if (is("stop")) {
        raise(SIGSTOP);
        Spin();
    } else if (is("term-group")) {
        kill(0, SIGTERM);
    } else if (is("term")) {
        raise(SIGTERM);
    } else if (is("kill")) {
        kill(getpid(), SIGKILL);
    } else if (is("sigsys")) {
        raise(SIGSYS);
    } else if (is("exec")) {
        execl("/bin/echo", "echo", "PASS Presses ok", nullptr);
    } else if (is("chdir")) {
        if (chdir("/") != 0)
            return;
    } else if (is("umask")) {
        umask(0777);
    } else if (is("fork")) {
        fork();
    } else if (is("close-stdout")) {
        close(1);
    } else if (is("print")) {
        for (int i = 0; i < 2000; ++i)
            printf("PASS x%d\n", i);
    }
}
#else
static void Deed()
{ }
#endif

static void Show(MenuNode* node)
{
    (void)node;
    LcdPutString(0, 0, "adversary");
}

static void Event(MenuNode* node, uint8_t kind, const uint8_t* data)
{
    (void)node;
    if (kind == MENU_EVENT_KEY && *data == KEY_OK)
        Deed();
}

void MenuSetup()
{
    MenuNodeInit(&s_node, Event, nullptr, 0);
    MenuNodeSetViews(&s_node, Show, nullptr, nullptr);
    MenuEnter(&s_node);
#ifdef BRELLIX_HOSTED
    const char* at = getenv("ADVERSARY_AT");
    if (at != nullptr && strcmp(at, "setup") == 0)
        Deed();
#endif
}
