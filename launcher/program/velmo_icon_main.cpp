// The resident launcher program.

#include "launcher/launcher_app.h"

int main()
{
    return LauncherMain(GetModuleHandle(nullptr));
}
