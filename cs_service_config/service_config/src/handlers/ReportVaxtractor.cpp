/*
 * Checks a channel report's name against the reports already stored for the channel being read
 * (the last of channels_), then hands the name on. Both containers are held by reference, so the
 * handler sees reports that the callback's owner added between calls.
 */
#include "handlers/ReportVaxtractor.h"

#include <stdexcept>
#include <utility>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

ReportVaxtractor::ReportVaxtractor(const std::vector<CsChannelConfig>& channels,
                                   const std::map<unsigned int, std::vector<CsReport>>& reports,
                                   std::function<void(const std::string& name)> callback)
    : channels_(channels), reports_(reports), callback_(std::move(callback)) {}

void ReportVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* attribute = Common::GetNodeAttr(node, "name");
    // An absent name counts as the empty name, so a second unnamed report on a channel is rejected
    // as a duplicate.
    const std::string name = attribute ? attribute : "";
    if (channels_.empty()) {
        // As the look-up of a channel without a report list does.
        throw std::out_of_range("map::at");
    }
    for (const auto& report : reports_.at(channels_.back().id)) {
        if (report.name == name) {
            KORVEL_THROW("Duplicate channel report");
        }
    }
    if (callback_) {
        callback_(name);
    }
}

}  // namespace Korvel::Config
