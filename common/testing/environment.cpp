/*
 * Records the named variables at construction and writes them back through Set at destruction; a
 * name outside that list is not restored.
 */
#include "common/testing/environment.h"

#include <cstdlib>

namespace velmo_testing {

EnvironmentGuard::EnvironmentGuard(std::initializer_list<std::string> names) {
    for (const std::string& name : names) {
        const char* value = std::getenv(name.c_str());
        // Copied into a string, since a later setenv may invalidate getenv's pointer.
        saved_.emplace_back(name,
                            value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
}

EnvironmentGuard::~EnvironmentGuard() {
    for (const auto& [name, value] : saved_)
        Set(name, value);
}

void EnvironmentGuard::Set(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace velmo_testing
