/*
 * Implements ParamsMap over a single std::map, so every walk and look-up goes in ascending name
 * order and each name holds exactly one value.
 */
#include "cs/ParamsMap.h"

namespace Korvel::CS::Config {

ParamsMap::ParamsMap(std::map<std::string, std::string> params) : params(std::move(params)) {}

void ParamsMap::ForEachParam(const std::function<void(const Param&)>& f) const noexcept {
    // Declared not to throw: an empty function would raise bad_function_call and terminate.
    if (!f) return;
    for (const auto& [name, value] : params) f(Param(name, value));
}

std::string ParamsMap::GetParamValue(const std::string& name) const noexcept {
    auto found = params.find(name);
    // The look-up uses find, so an absent name is never inserted, unlike with operator[] below.
    return found != params.end() ? found->second : std::string();
}

std::uint64_t ParamsMap::Count(const std::string& name) const { return params.count(name); }

std::string& ParamsMap::operator[](const std::string& name) { return params[name]; }

}  // namespace Korvel::CS::Config
