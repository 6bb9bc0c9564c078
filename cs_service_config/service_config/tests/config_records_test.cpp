/*
 * Checks the plain record types: their default values, which fields a CsChannelConfig passes on
 * when copied to a CsChannel, and that copies do not share containers.
 */
#include <gtest/gtest.h>

#include "service_config/ConfigRecords.h"

namespace Korvel::Config {
namespace {

TEST(ConfigRecords, DefaultsAreThoseOfTheFileFormat) {
    const ConfigVersion version;
    EXPECT_EQ(version.version, "0.0.0.0");
    EXPECT_EQ(version.format, "0.0.0.0");
    EXPECT_EQ(version.cs_id, "0000");
    const CsChannelController controller;
    EXPECT_EQ(controller.type, ControllerType::NO_BUFFERING);
    EXPECT_EQ(controller.TsQueueSize, 0U);
    EXPECT_EQ(controller.TitQueueSize, 0U);
    EXPECT_FALSE(ChannelInfo{}.isClient);
    // UNDEFINED must stay 6 and the enum 4 bytes wide.
    EXPECT_EQ(static_cast<int>(Config::CommandService::UNDEFINED), 6);
    EXPECT_EQ(sizeof(Config::CommandService), 4U);
}

TEST(ConfigRecords, SlicingAChannelConfigDropsOnlyItsController) {
    CsChannelConfig config;
    config.id = 3;
    config.guid = "g";
    config.type = "MB";
    config.settings = {{"Port", "502"}};
    config.name = "n";
    config.controller = {ControllerType::BUFFERING, 1, 2};
    // Copying into the CsChannel base keeps id, guid, type, settings and name; the controller has
    // no place there.
    const CsChannel channel = config;
    EXPECT_EQ(channel.id, 3U);
    EXPECT_EQ(channel.guid, "g");
    EXPECT_EQ(channel.type, "MB");
    EXPECT_EQ(channel.settings, config.settings);
    EXPECT_EQ(channel.name, "n");
}

TEST(ConfigRecords, CopiesOwnTheirContainers) {
    // ProtoLib holds a path, its protocols and settings; changing the copy's vector and map leaves
    // the original as it was.
    ProtoLib original{"/lib", {Protocol{"MB", {"a"}, {}, {}, {}, {}, {}}}, {{"Port", "1"}}};
    ProtoLib copy = original;
    copy.protocols[0].sig_attributes.push_back("b");
    copy.settings["Port"] = "2";
    EXPECT_EQ(original.protocols[0].sig_attributes.size(), 1U);
    EXPECT_EQ(original.settings.at("Port"), "1");
}

}  // namespace
}  // namespace Korvel::Config
