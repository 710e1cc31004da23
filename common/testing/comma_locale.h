#pragma once
// A locale whose decimal point is a comma, for the tests that show the
// process locale changes no number the programs read or write: an installed
// one, or else one compiled for the test into a temporary folder (from the
// locale sources the machine carries) that goes again with this object.

#include "common/testing/scratch_folder.h"

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

namespace velmo_testing {

class CommaLocale {
public:
    CommaLocale() {
        for (const char* installed : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (Usable(installed)) {
                name_ = installed;
                return;
            }
        }
        if (std::system(
                "command -v localedef >/dev/null 2>&1 && [ -f /usr/share/i18n/locales/de_DE ]") !=
            0)
            return;
        folder_ = std::make_unique<ScratchFolder>("velmo-locale");
        if (!folder_->made())
            return;
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder_->string() + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        setenv("LOCPATH", folder_->string().c_str(), 1);
        if (Usable("de_DE.UTF-8"))
            name_ = "de_DE.UTF-8";
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Empty when the machine can give none.
    const std::string& name() const { return name_; }

private:
    static bool Usable(const char* name) {
        const char* current = std::setlocale(LC_ALL, nullptr);
        const std::string saved = current != nullptr ? current : "C";
        const bool usable = std::setlocale(LC_ALL, name) != nullptr;
        std::setlocale(LC_ALL, saved.c_str());
        return usable;
    }

    std::string name_;
    std::unique_ptr<ScratchFolder> folder_;
};

} // namespace velmo_testing
