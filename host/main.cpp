// Brellix: the simulator window of a 16x2 character LCD with a five-key pad.
#include "display_guard.h"
#include "my_brellix_app.h"

int main(int argc, char* argv[])
{
    ArmDisplayGuard(argv[0]);
    CMyBrellixApp theApp(argc, argv);
    DisarmDisplayGuard();
    return theApp.InitInstance() ? CMyBrellixApp::exec() : 0;
}
