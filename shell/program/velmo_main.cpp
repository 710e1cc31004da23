// The calculator program.

#include "shell/velmo_app.h"

int main()
{
    return VelmoMain(GetModuleHandle(nullptr));
}
