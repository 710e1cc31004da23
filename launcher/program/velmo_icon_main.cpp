// The resident launcher program.

#include "launcher/launcher_app.h"

#include "common/program_info.h"

constexpr std::string_view VelmoIconHelp =
    "usage: VelmoIcon [--help] [--version]\n"
    "\n"
    "The Velmo calculator's resident launcher on the emulated 240 x 320 handheld:\n"
    "the calculator's icon in the notification area and beside the input-panel\n"
    "button. A tap opens the calculator (or brings it forward, or switches its\n"
    "size); holding the pen on the icon offers Open, Properties, About and Exit.\n"
    "The calculator starts it when its icon option is on; started alone, with no\n"
    "calculator running, it ends at once.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

int main(int argc, char** argv) {
    AnswerHelpOrVersion(argc, argv, "VelmoIcon", VelmoIconHelp);
    return LauncherMain(GetModuleHandle(nullptr));
}
