/*
 * Turns a command line into one Command and carries it out on an automation session. Parse first
 * walks the arguments, storing options in their fields and gathering the rest as words, then looks
 * up the first word in a table and checks the words after it against that command's form. A
 * mistake comes back as a message with no command. Run maps the verb to session calls, prints
 * results to out and failures to err, and returns the exit code.
 */
#include "tools/ce-ctl/ctl.h"

#include <charconv>

namespace ctl {

namespace {

// Accepts s only if the whole of it is a decimal number from lo to hi, both included. from_chars
// skips no spaces and takes no plus sign, so " 5", "+5" and "5x" all give nullopt, as does empty
// text. A number too big for int sets ec instead of wrapping.
std::optional<int> Int(const std::string& s, int lo, int hi) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || v < lo || v > hi)
        return std::nullopt;
    return v;
}

struct VerbName {
    const char* name;
    Verb verb;
};
// Matched against the first word, case included. "clipboard" and "sip" each cover two verbs, so
// their entries only lead Parse to the right case, which sets the final verb from the second word.
constexpr VerbName kVerbs[] = {
    {"tap", Verb::Tap},
    {"press", Verb::Press},
    {"move", Verb::Move},
    {"release", Verb::Release},
    {"drag", Verb::Drag},
    {"type", Verb::Type},
    {"key", Verb::Key},
    {"screenshot", Verb::Screenshot},
    {"windows", Verb::Windows},
    {"shell", Verb::Shell},
    {"wait-window", Verb::WaitWindow},
    {"clipboard", Verb::ClipboardGet},
    {"sip", Verb::SipShow},
    {"quit", Verb::Quit},
    {"help", Verb::Help},
};

// Coordinates may run from -32767 to 32767, so -3 passes and 99999 is refused.
constexpr int kCoord = 32767;

} // namespace

// Options may stand before or after the command word, and a later one overwrites an earlier one:
// of --visible, --hidden and --gone the last given counts. Options are not matched to the verb, so
// one that the command does not use is stored and has no effect.
Parsed Parse(const std::vector<std::string>& argv) {
    Command c;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // Returns before any operand is checked, so "tap --help" succeeds without coordinates. An
        // error in an earlier argument is still reported first.
        if (a == "--help" || a == "-h") {
            c.verb = Verb::Help;
            return {c, {}};
        }
        if (a == "--socket") {
            if (i + 1 >= argv.size())
                return {std::nullopt, "--socket needs a path"};
            // Moving i past the value keeps the loop from reading the path as a command word.
            c.socket = argv[++i];
        } else if (a.rfind("--socket=", 0) == 0) {
            // 9 is the length of "--socket=", so "--socket=/s" leaves "/s".
            c.socket = a.substr(9);
        } else if (a == "--visible") {
            c.state = automation::WindowState::Visible;
        } else if (a == "--hidden") {
            c.state = automation::WindowState::Hidden;
        } else if (a == "--gone") {
            c.state = automation::WindowState::Gone;
        } else if (a == "--window") {
            c.windowCapture = true;
        } else if (a == "--now") {
            c.now = true;
        } else if (a == "--timeout" || a == "--steps") {
            if (i + 1 >= argv.size())
                return {std::nullopt, a + " needs a number"};
            // Steps run from 1 to 1000 and the timeout from 0 to 3600000 ms, one hour. Since i has
            // already moved on, argv[i] in the message below is the rejected value, not the
            // option's name.
            auto v = Int(argv[++i], a == "--steps" ? 1 : 0, a == "--steps" ? 1000 : 3600000);
            if (!v)
                return {std::nullopt, a + " needs a number (got " + argv[i] + ")"};
            (a == "--steps" ? c.steps : c.timeoutMs) = *v;
        } else if (a == "--") {
            // Whatever follows "--" is taken as words unread, so text such as "--help" can be
            // typed.
            words.insert(words.end(), argv.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         argv.end());
            break;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return {std::nullopt, "unknown option " + a};
        } else {
            // A word with a single leading dash lands here too, which lets "tap 120 -3" carry a
            // negative coordinate.
            words.push_back(a);
        }
    }
    if (words.empty())
        return {std::nullopt, "no command given"};
    const std::string verb = words[0];
    const VerbName* found = nullptr;
    for (const VerbName& v : kVerbs)
        if (verb == v.name)
            found = &v;
    if (!found)
        return {std::nullopt, "unknown command " + verb};
    c.verb = found->verb;
    // Counts the operands without the verb, so they sit in words[1] to words[n].
    const std::size_t n = words.size() - 1;
    // A filled result means failure: it holds the usage line to return as the error. nullopt means
    // the count is right.
    auto need = [&](std::size_t count, const char* form) -> std::optional<std::string> {
        if (n != count)
            return std::string("usage: ce-ctl ") + form;
        return std::nullopt;
    };
    // Reads words[from] and words[from + 1] without a bounds check, so need must have passed
    // first. x and y change only if both numbers are valid.
    auto coords = [&](std::size_t from, int& x, int& y) -> bool {
        auto px = Int(words[from], -kCoord, kCoord), py = Int(words[from + 1], -kCoord, kCoord);
        if (!px || !py)
            return false;
        x = *px;
        y = *py;
        return true;
    };
    switch (c.verb) {
    case Verb::Tap:
    case Verb::Press:
    case Verb::Move:
    case Verb::Release:
        // The typed verb goes into the message, so "press 1" is answered with "usage: ce-ctl press
        // X Y". The temporary string lives until need has copied it.
        if (auto e = need(2, (verb + " X Y").c_str()))
            return {std::nullopt, *e};
        if (!coords(1, c.x, c.y))
            return {std::nullopt, "X and Y must be whole numbers"};
        break;
    case Verb::Drag:
        if (auto e = need(4, "drag X0 Y0 X1 Y1 [--steps N]"))
            return {std::nullopt, *e};
        if (!coords(1, c.x, c.y) || !coords(3, c.x1, c.y1))
            return {std::nullopt, "coordinates must be whole numbers"};
        break;
    case Verb::Type:
        if (auto e = need(1, "type TEXT"))
            return {std::nullopt, *e};
        c.text = words[1];
        break;
    case Verb::Key:
        if (auto e = need(1, "key NAME"))
            return {std::nullopt, *e};
        // Looking the name up here refuses a bad one before the device is involved. Only the name
        // is kept, and Run looks it up again.
        if (!automation::ChordByName(words[1]))
            return {std::nullopt, "unknown key " + words[1]};
        c.text = words[1];
        break;
    case Verb::Screenshot:
        if (auto e = need(1, "screenshot FILE.png [--window]"))
            return {std::nullopt, *e};
        c.text = words[1];
        break;
    case Verb::Windows:
    case Verb::Shell:
    case Verb::Quit:
    case Verb::Help:
        if (auto e = need(0, verb.c_str()))
            return {std::nullopt, *e};
        break;
    case Verb::WaitWindow:
        if (n < 1 || n > 2)
            return {
                std::nullopt,
                "usage: ce-ctl wait-window CLASS [TITLE] --visible|--hidden|--gone --timeout MS"};
        c.text = words[1];
        // With one operand the title stays unset, which is not the same as an empty title.
        if (n == 2)
            c.title = words[2];
        break;
    case Verb::ClipboardGet:
    case Verb::ClipboardSet:
        // The word and the count are tested together, so "clipboard set" without a text gets the
        // usage line as well.
        if (n == 1 && words[1] == "get") {
            c.verb = Verb::ClipboardGet;
        } else if (n == 2 && words[1] == "set") {
            c.verb = Verb::ClipboardSet;
            c.text = words[2];
        } else {
            return {std::nullopt, "usage: ce-ctl clipboard get | clipboard set TEXT"};
        }
        break;
    case Verb::SipShow:
    case Verb::SipHide:
        if (n == 1 && (words[1] == "show" || words[1] == "hide"))
            c.verb = words[1] == "show" ? Verb::SipShow : Verb::SipHide;
        else
            return {std::nullopt, "usage: ce-ctl sip show|hide"};
        break;
    }
    return {c, {}};
}

// The 5000 ms named here repeats the default of Command::timeoutMs, so the two must change
// together.
std::string Usage() {
    return "usage: ce-ctl [--socket PATH] COMMAND\n"
           "\n"
           "Drives a running ce-device (the one at PATH, else $CE_DEVICE, else the default).\n"
           "\n"
           "  tap X Y                    stylus down and up at a screen point\n"
           "  press X Y | move X Y | release X Y\n"
           "  drag X0 Y0 X1 Y1 [--steps N]\n"
           "  type TEXT                  characters to the foreground window\n"
           "  key NAME                   a key: A-Z, 0-9, RETURN, ESCAPE, BACK, TAB, SPACE,\n"
           "                             LEFT, UP, RIGHT, DOWN, DELETE, HOME, END, F1-F12...;\n"
           "                             with modifiers held: ctrl+tab, ctrl+shift+tab, alt+f4\n"
           "  screenshot FILE.png [--window]\n"
           "                             the screen (--window: as the desktop window shows it)\n"
           "  windows                    every top-level window, top first, as JSON lines\n"
           "  shell                      the notification icons, the ok and the menu bar's\n"
           "                             buttons on the bars now, as JSON lines\n"
           "  wait-window CLASS [TITLE] --visible|--hidden|--gone [--timeout MS]\n"
           "                             exit 0 once a window is so, 1 after MS (default 5000)\n"
           "  clipboard get | clipboard set TEXT\n"
           "  sip show | sip hide        the input-panel button\n"
           "  quit [--now] [--timeout MS]\n"
           "                             switch the device off as SIGTERM does: every program\n"
           "                             is sent WM_CLOSE and may save for 3 s; exit 0 once the\n"
           "                             device has ended (1 after MS, default 5000).\n"
           "                             --now: end it at once, the programs unasked\n"
           "  --help | --version         this text, or the version\n";
}

int Run(const Command& c, automation::Session& s, std::FILE* out, std::FILE* err) {
    // Gives the exit code for a yes-or-no result and names the failed command on err.
    auto done = [&](bool ok, const char* what) {
        if (!ok)
            std::fprintf(err, "ce-ctl: %s failed\n", what);
        return ok ? 0 : 1;
    };
    switch (c.verb) {
    case Verb::Help:
        std::fputs(Usage().c_str(), out);
        return 0;
    case Verb::Tap:
        return done(s.Tap(c.x, c.y), "tap");
    case Verb::Press:
        return done(s.Press(c.x, c.y), "press");
    case Verb::Move:
        return done(s.Move(c.x, c.y), "move");
    case Verb::Release:
        return done(s.Release(c.x, c.y), "release");
    case Verb::Drag:
        return done(s.Drag(c.x, c.y, c.x1, c.y1, c.steps), "drag");
    case Verb::Type:
        return done(s.Type(automation::Widen(c.text)), "type");
    case Verb::Key: {
        // The test of k comes before *k, so a Command with an unknown name, built without Parse,
        // fails instead of reading an empty optional.
        auto k = automation::ChordByName(c.text);
        return done(k && s.Chord(*k), "key");
    }
    case Verb::Screenshot: {
        auto p = c.windowCapture ? s.WindowCapture() : s.Screenshot();
        if (!p) {
            std::fprintf(err, "ce-ctl: no picture from the device%s\n",
                         c.windowCapture ? " (is it headless?)" : "");
            return 1;
        }
        // Reached only with a picture in hand, so a device that gives none leaves the file
        // untouched.
        if (!automation::SavePng(*p, c.text)) {
            std::fprintf(err, "ce-ctl: cannot write %s\n", c.text.c_str());
            return 1;
        }
        return 0;
    }
    case Verb::Windows: {
        // An empty list alone does not tell "no windows" from a dead session, so alive is asked
        // before and after. Lines already printed stay printed even if the second check makes the
        // exit code 1.
        if (!s.alive())
            return done(false, "windows");
        for (const auto& w : s.Windows())
            std::fprintf(out, "%s\n", automation::ToJson(w).c_str());
        return s.alive() ? 0 : done(false, "windows");
    }
    case Verb::Shell: {
        // Checked on both sides of the listing for the same reason as in the Windows case.
        if (!s.alive())
            return done(false, "shell");
        for (const auto& p : s.ShellParts())
            std::fprintf(out, "%s\n", automation::ToJson(p).c_str());
        return s.alive() ? 0 : done(false, "shell");
    }
    case Verb::WaitWindow: {
        std::optional<std::u16string> title;
        if (c.title)
            title = automation::Widen(*c.title);
        std::optional<automation::WindowEntry> found;
        bool ok = s.WaitWindow(automation::Widen(c.text), title, c.state,
                               std::chrono::milliseconds(c.timeoutMs), &found);
        // A wait can succeed without an entry to show; then nothing is printed and the exit code
        // is still 0.
        if (ok && found)
            std::fprintf(out, "%s\n", automation::ToJson(*found).c_str());
        if (!ok)
            std::fprintf(err, "ce-ctl: no such window after %d ms\n", c.timeoutMs);
        return ok ? 0 : 1;
    }
    case Verb::ClipboardGet: {
        auto t = s.GetClipboard();
        // Asked after the read, so that missing text from a live session counts as success with no
        // output, while a dead session fails.
        if (!s.alive())
            return done(false, "clipboard get");
        if (t)
            std::fprintf(out, "%s\n", automation::Narrow(*t).c_str());
        return 0;
    }
    case Verb::ClipboardSet:
        return done(s.SetClipboard(automation::Widen(c.text)), "clipboard set");
    case Verb::SipShow:
        return done(s.Sip(true), "sip show");
    case Verb::SipHide:
        return done(s.Sip(false), "sip hide");
    case Verb::Quit:
        // The timeout is used only by SwitchOff; with --now it has no effect.
        if (c.now)
            return done(s.Quit(), "quit --now");
        return done(s.SwitchOff(std::chrono::milliseconds(c.timeoutMs)), "quit");
    }
    // Every Verb returns inside the switch, so only a value outside the enum gets here.
    return 1;
}

} // namespace ctl
