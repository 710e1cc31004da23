// The launcher's state, from start to exit.

#include "launcher/launcher_app.h"

LauncherApp App;
