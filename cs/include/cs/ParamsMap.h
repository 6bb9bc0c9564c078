// The channel-specific parameters of a signal or command record: names to values, ordered by name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace Korvel::CS::Config {

class ParamsMap {
public:
    using Param = std::pair<std::string, std::string>;

    ParamsMap() = default;
    explicit ParamsMap(std::map<std::string, std::string> params);

    // Calls f with a copy of each (name, value) in ascending name order. f must not throw;
    // an empty f is ignored.
    void ForEachParam(const std::function<void(const Param&)>& f) const noexcept;
    // A copy of the value, or an empty string when the name is absent.
    std::string GetParamValue(const std::string& name) const noexcept;
    // 1 when the name is present, else 0.
    std::uint64_t Count(const std::string& name) const;
    // Inserts the name with an empty value when it is absent.
    std::string& operator[](const std::string& name);

private:
    std::map<std::string, std::string> params;
};

}  // namespace Korvel::CS::Config
