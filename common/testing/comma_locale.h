#pragma once
// A locale whose decimal point is a comma, for the tests that show the
// process locale changes no number the programs read or write: an installed
// one, or else one compiled for the test into a temporary folder (from the
// locale sources the machine carries) that goes again with this object.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace velmo_testing {

class CommaLocale {
public:
    CommaLocale()
    {
        for (const char* installed : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (Usable(installed)) {
                name_ = installed;
                return;
            }
        }
        if (std::system("command -v localedef >/dev/null 2>&1 && [ -f /usr/share/i18n/locales/de_DE ]") != 0)
            return;
        folder_ = (std::filesystem::temp_directory_path() / ("velmo-locale-" + std::to_string(getpid()))).string();
        const std::string command = "mkdir -p '" + folder_ + "' && localedef -i de_DE -f UTF-8 '" + folder_ +
                                    "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        setenv("LOCPATH", folder_.c_str(), 1);
        if (Usable("de_DE.UTF-8"))
            name_ = "de_DE.UTF-8";
    }
    ~CommaLocale()
    {
        if (folder_.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Empty when the machine can give none.
    const std::string& name() const { return name_; }

private:
    static bool Usable(const char* name)
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        const std::string saved = current != nullptr ? current : "C";
        const bool usable = std::setlocale(LC_ALL, name) != nullptr;
        std::setlocale(LC_ALL, saved.c_str());
        return usable;
    }

    std::string name_;
    std::string folder_;
};

} // namespace velmo_testing
