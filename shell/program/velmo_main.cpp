// The calculator program.

#include "shell/velmo_app.h"

#include "common/program_info.h"

constexpr std::string_view VelmoHelp =
    "usage: Velmo [--help] [--version]\n"
    "\n"
    "The Velmo pocket calculator with its currency exchanger, on the emulated\n"
    "240 x 320 handheld. It shows itself on the device at $CE_DEVICE (else the\n"
    "default socket) and starts the ce-device beside it when none runs; a second\n"
    "start brings the running calculator to the front.\n"
    "\n"
    "Its settings are calcSettings.dat beside the program, or in the device's\n"
    "root folder (Program Files/Velmo) when the program's folder cannot be\n"
    "written.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

// The process-wide objects are built before main, and the first of them
// already asks the device for a folder: the answer to --help and --version
// has to come before them, so that it starts no device.
[[gnu::constructor(101)]] static void AnswerBeforeTheObjects(int argc, char** argv, char**) {
    AnswerHelpOrVersion(argc, argv, "Velmo", VelmoHelp);
}

int main() {
    return VelmoMain(GetModuleHandle(nullptr));
}
