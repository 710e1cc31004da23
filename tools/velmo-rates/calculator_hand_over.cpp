/*
 * Puts rates in place by going through rounds: connect to the device, try the calculator's claim,
 * then either write the settings file or hand the rates to the program that holds the claim. The
 * hand-over goes through a file beside the settings file: its number is posted to the calculator's
 * window, and the file's disappearance is the answer. A claim opened here must be closed again on
 * each path, and it is kept open across writeFile wherever a device exists. A write made with no
 * device is followed by another round, which looks for a device that came up meanwhile.
 */
#include "tools/velmo-rates/calculator_hand_over.h"

#include "common/messages.h"
#include "common/window_ids.h"
#include "platform/kernel/host_path.h"
#include "platform/link/device_link.h"
#include "platform/link/device_socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace rates {

namespace {

using Clock = std::chrono::steady_clock;

// A device that takes the call answers its hello at once; one that does not
// within this is stopped or hung.
constexpr std::chrono::milliseconds AnswerWait{3000};
// The pause between two looks at the hand-over file and the claim. With the default wait of 10000
// ms that makes at most about 500 looks.
constexpr std::chrono::milliseconds LookEvery{20};

// NoDevice and Silent are kept apart because they lead to opposite actions: with nobody listening
// the file may be written without a claim, while a silent device may still have a calculator
// running.
enum class Reach { NoDevice, Silent, Device };

// Connects twice. The first, bare connection only tells whether anything listens on the socket;
// the second must also complete the hello within AnswerWait. Failing the first gives NoDevice,
// failing the second gives Silent, and both return null, so the caller must look at `how` before
// using the link.
std::shared_ptr<ce::DeviceLink> ReachDevice(const std::string& socket, Reach& how) {
    if (!ce::wire::ConnectSocket(socket).valid()) {
        how = Reach::NoDevice;
        return nullptr;
    }
    auto c =
        ce::wire::DeviceConnection::Connect(socket, ce::wire::Role::Program, nullptr, AnswerWait);
    if (!c) {
        how = Reach::Silent;
        return nullptr;
    }
    how = Reach::Device;
    return ce::MakeSocketLink(std::move(c));
}

std::string Silent(const std::string& socket) {
    return "the device at " + socket +
           " does not answer, so whether a calculator runs there cannot be told (is it stopped?)";
}

// Joins without a separator, so the folder has to end in '/'.
std::string HostName(const std::string& folder, const std::u16string& name) {
    return folder + ce::PathToHost(name);
}

// The hand-over file, made new under a name no one else has; its number.
std::optional<std::uint32_t> WriteHandOver(const std::string& folder, const RateSheet& sheet,
                                           std::string& problem) {
    std::random_device entropy;
    const std::string text = HandOverText(sheet);
    // Only a name that is already in use leads to another try with a fresh random number. Any
    // other failure to open would meet the next name too, so it ends the attempts at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uint32_t number = entropy();
        const std::string path = HostName(folder, HandOverFileName(number));
        // O_EXCL makes the creation fail when the name exists, even as a symbolic link, so no
        // other file is overwritten. Mode 0600 keeps the rates to this user.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            problem =
                "cannot write beside the settings file (" + std::string(std::strerror(errno)) + ")";
            return std::nullopt;
        }
        // A short write counts as a failure and is not continued. The data is synced before the
        // number is returned, so the calculator is told only of a whole file.
        bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
        // The close comes first in the condition so that the descriptor is released even when the
        // write has failed.
        ok = ::close(fd) == 0 && ok;
        if (ok)
            return number;
        ::unlink(path.c_str());
        problem = "cannot write beside the settings file";
        return std::nullopt;
    }
    problem = "cannot find a free name beside the settings file";
    return std::nullopt;
}

// Looks at the name itself and does not follow a link, which matches what Withdraw would remove.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Removing the file is the one step both sides race for: whoever removes it
// has it. True when velmo-rates got it back.
bool Withdraw(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

// Refused also covers the cases where nothing was handed over: the file could not be written, the
// device fell silent, or the time ran out. `problem` then says which.
enum class HandOverEnd { Taken, CalculatorEnded, Refused };

// CalculatorEnded returns with the claim held by `link`.
HandOverEnd HandOver(ce::DeviceLink& link, const DeliveryPlace& place, const RateSheet& sheet,
                     std::string& problem) {
    std::optional<std::uint32_t> number = WriteHandOver(place.settingsFolder, sheet, problem);
    if (!number)
        return HandOverEnd::Refused;
    const std::string path = HostName(place.settingsFolder, HandOverFileName(*number));
    const std::string refused = HostName(place.settingsFolder, RefusedHandOverFileName(*number));
    // The time starts once the file is on disk, so a slow sync does not shorten the calculator's
    // share.
    const auto deadline = Clock::now() + place.handOverWait;
    bool posted = false;
    for (;;) {
        // The file being gone means that the calculator acted on it. Removing the refusal file
        // succeeds only if there is one, so this one call both detects a refusal and cleans it up.
        // It relies on the refusal file being there by the time the hand-over file has gone.
        if (!Exists(path)) {
            if (::unlink(refused.c_str()) == 0) {
                problem = "the running calculator could not put them into its table "
                          "(it has no euro or US dollar row, or a rate it cannot keep)";
                return HandOverEnd::Refused;
            }
            return HandOverEnd::Taken;
        }
        // The window may not exist yet while a calculator is starting, so finding and posting are
        // repeated on each look until one post succeeds. After that the message is not sent again.
        if (!posted) {
            if (HWND calculator = link.FindWindow(std::u16string(CalculatorClass),
                                                  std::u16string(CalculatorTitle)))
                posted = link.Post(calculator, UM_TAKE_RATES, WPARAM(*number), 0);
        }
        // Three answers: no value means that the device did not reply, true that the claim was
        // free and is now held here, false that a calculator still has it.
        std::optional<bool> free = link.OpenNamedObject(CalculatorClaim);
        if (free && *free) {
            // The calculator ended (and saved) without taking them.
            if (Withdraw(path))
                return HandOverEnd::CalculatorEnded;
            // It took them as it went, and saved them at its close.
            link.CloseNamedObject(CalculatorClaim);
            // Back to the top, where the missing file is read as taken or refused.
            continue;
        }
        // A claim that someone else holds was opened as well, so it is closed before the next
        // look.
        if (free)
            link.CloseNamedObject(CalculatorClaim);
        if (!free || Clock::now() >= deadline) {
            // Giving up has to win the race for the file first. If the removal fails, the
            // calculator took the file at the last moment, and the next look reports that instead
            // of a timeout.
            if (!Withdraw(path))
                continue;
            problem = !free ? Silent(place.socket)
                            : "the calculator running on the device did not take the rates "
                              "within " +
                                  std::to_string(place.handOverWait.count() / 1000) +
                                  " s (is it busy, or does it keep its settings in another file?)";
            return HandOverEnd::Refused;
        }
        std::this_thread::sleep_for(LookEvery);
    }
}

} // namespace

// `written` carries over between rounds. Once the file has been written, a later failure to get an
// answer becomes a note on a successful delivery, since refusing would wrongly say that nothing
// was changed.
Delivery DeliverRates(const DeliveryPlace& place, const RateSheet& sheet,
                      const std::function<std::optional<std::string>()>& writeFile) {
    auto refused = [](std::string why) {
        return Delivery{DeliveryWay::Refused, std::move(why), {}};
    };
    bool written = false;
    // A calculator that starts and ends over and over could keep this going;
    // a few rounds settle every ordinary case.
    for (int round = 0; round < 4; ++round) {
        Reach how = Reach::NoDevice;
        std::shared_ptr<ce::DeviceLink> link = ReachDevice(place.socket, how);
        if (how == Reach::Silent)
            return written ? Delivery{DeliveryWay::Written, {}, Silent(place.socket)}
                           : refused(Silent(place.socket));
        // With no device at all this takes two rounds: the first writes the file and goes on, the
        // second finds the device still absent and returns Written.
        if (how == Reach::NoDevice) {
            if (written)
                return {DeliveryWay::Written, {}, {}};
            // No device, no calculator; but one may start while the file is
            // written and read the old one, so look again afterwards.
            if (auto problem = writeFile())
                return refused(*problem);
            written = true;
            continue;
        }
        std::optional<bool> free = link->OpenNamedObject(CalculatorClaim);
        if (!free)
            return written ? Delivery{DeliveryWay::Written, {}, Silent(place.socket)}
                           : refused(Silent(place.socket));
        if (*free) {
            std::optional<std::string> problem;
            if (!written)
                problem = writeFile();
            // The claim is released only after writeFile has returned, and before its problem is
            // looked at, so a failed write does not leave calculators locked out.
            link->CloseNamedObject(CalculatorClaim);
            if (problem)
                return refused(*problem);
            return {DeliveryWay::Written, {}, {}};
        }
        // HandOver tests the claim itself on each look, so it must start without this one open.
        link->CloseNamedObject(CalculatorClaim);
        std::string problem;
        switch (HandOver(*link, place, sheet, problem)) {
        case HandOverEnd::Taken:
            return {DeliveryWay::HandedOver, {}, {}};
        case HandOverEnd::CalculatorEnded: {
            // This write is made even if an earlier round wrote the file, because the calculator's
            // save at its close has replaced that content.
            std::optional<std::string> failed;
            // The calculator's file now holds its last table; the rates go into that.
            failed = writeFile();
            // Closes the claim that HandOver left open for the write above.
            link->CloseNamedObject(CalculatorClaim);
            if (failed)
                return refused(*failed);
            return {DeliveryWay::Written, {}, {}};
        }
        case HandOverEnd::Refused:
            if (written)
                return {DeliveryWay::Written,
                        {},
                        "a calculator started meanwhile and " + problem +
                            "; it may write its old rates at its close"};
            return refused(problem);
        }
    }
    return written ? Delivery{DeliveryWay::Written, {}, {}}
                   : refused("a calculator kept starting and ending on the device");
}

} // namespace rates
