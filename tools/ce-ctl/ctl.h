#pragma once
// ce-ctl: the device driven from a shell, one command per run.

#include "device/automation/automation.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace ctl {

enum class Verb {
    Help,
    Tap,
    Press,
    Move,
    Release,
    Drag,
    Type,
    Key,
    Screenshot,
    Windows,
    Shell,
    WaitWindow,
    ClipboardGet,
    ClipboardSet,
    SipShow,
    SipHide,
    Quit
};

struct Command {
    Verb verb = Verb::Help;
    std::string socket; // empty: $CE_DEVICE or the default
    int x = 0, y = 0, x1 = 0, y1 = 0;
    int steps = 8;
    std::string text; // type, clipboard set, key name, screenshot file, window class
    std::optional<std::string> title; // wait-window
    automation::WindowState state = automation::WindowState::Visible;
    int timeoutMs = 5000;
    bool windowCapture = false; // screenshot of the desktop window instead of the screen
    bool now = false;           // quit: end the device at once, without asking the programs
};

struct Parsed {
    std::optional<Command> command;
    std::string error;
};
Parsed Parse(const std::vector<std::string>& args);
std::string Usage();

// Runs the command on the device; the process exit code (0 done, 1 failed).
int Run(const Command& c, automation::Session& session, std::FILE* out, std::FILE* err);

} // namespace ctl
