#pragma once
// Environment variables a test changes, put back as they were when the guard
// goes: the next test of the program starts from the same environment.

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmo_testing {

class EnvironmentGuard {
public:
    // Keeps the values these names have now (or that they are not set).
    EnvironmentGuard(std::initializer_list<std::string> names);
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    // Sets a kept name; a value of nullopt removes it.
    void Set(const std::string& name, const std::optional<std::string>& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace velmo_testing
