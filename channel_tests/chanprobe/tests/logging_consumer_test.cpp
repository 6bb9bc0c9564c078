/*
 * Tests LoggingConsumer, which logs channel events through a ChannelTestLogger writing to a
 * ScriptedConsole and tracks connection state for WaitForConnection. Connect and disconnect events
 * update IsConnected and HasBeenConnected, and message events log their text. Other events go to
 * the event parser chosen for the protocol or, when there is none, are logged by name. The last
 * test covers the visiting order of SimpleIdSetHandler.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "Console.h"
#include "chanprobe/EventParserFactory.h"
#include "chanprobe/LoggingConsumer.h"
#include "chanprobe/SimpleIdSetHandler.h"
#include "cs/ChannelConsumer.h"

namespace {

using Korvel::CS::LoggingConsumer;
using Korvel::Log::ChannelTestLogger;

// Members are built in declaration order, so the console exists before the logger and the consumer
// whose lines it collects. Console output is enabled only after construction.
struct ConsumerFixture {
    explicit ConsumerFixture(const char* protocol)
        : consumer(logger, CreateEventParser(protocol, logger)) {
        logger.EnableOutputToConsole(Korvel::Log::DEBUG);
    }
    std::vector<LogLine> Lines() const { return LogLines(console.Output()); }

    ScriptedConsole console{""};
    ChannelTestLogger logger;
    LoggingConsumer consumer;
};

TEST(LoggingConsumer, ConnectionEventsAreLoggedAndTracked) {
    ConsumerFixture f("LOOPBACK");
    EXPECT_FALSE(f.consumer.IsConnected());
    f.consumer.OnEvent("OnConnect", nullptr);
    f.consumer.OnEvent("OnConnect", nullptr);
    EXPECT_TRUE(f.consumer.IsConnected());
    // Event names are case-sensitive: "onconnect" is logged as a plain name and, as the next test
    // shows, does not count as a connect.
    f.consumer.OnEvent("onconnect", nullptr);
    EXPECT_TRUE(f.consumer.IsConnected());
    f.consumer.OnEvent("OnDisconnect", nullptr);
    EXPECT_FALSE(f.consumer.IsConnected());
    EXPECT_TRUE(f.consumer.HasBeenConnected());
    EXPECT_EQ(f.Lines(), (std::vector<LogLine>{{8, "Connection established"},
                                               {8, "Connection established"},
                                               {8, "onconnect"},
                                               {8, "Connection lost"}}));
}

// WaitForConnection returns as soon as any connect has been seen, even if the link has dropped
// since.
TEST(LoggingConsumer, TheConnectionWaitEndsOnceConnectedAlsoWhenTheConnectionIsGoneAgain) {
    ConsumerFixture f("LOOPBACK");
    f.consumer.OnEvent("onconnect", nullptr);
    f.consumer.OnEvent("OnDisconnect", nullptr);
    EXPECT_FALSE(f.consumer.HasBeenConnected());
    f.consumer.OnEvent("OnConnect", nullptr);
    f.consumer.OnEvent("OnDisconnect", nullptr);
    f.consumer.WaitForConnection();
    EXPECT_FALSE(f.consumer.IsConnected());
    EXPECT_TRUE(f.consumer.HasBeenConnected());
}

TEST(LoggingConsumer, AWaitingThreadIsWokenByTheConnectFromAnotherThread) {
    ConsumerFixture f("LOOPBACK");
    // join only returns if the OnConnect below wakes the waiter. The OnDisconnect before it must
    // not end the wait.
    std::thread waiter([&f] { f.consumer.WaitForConnection(); });
    f.consumer.OnEvent("OnDisconnect", nullptr);
    f.consumer.OnEvent("OnConnect", nullptr);
    waiter.join();
    EXPECT_TRUE(f.consumer.IsConnected());
}

TEST(LoggingConsumer, MessagesShowTheirTextAndNullDataNothing) {
    ConsumerFixture f("LOOPBACK");
    Korvel::CS::ChannelMessage message;
    message.code = 17;
    message.text = "  as sent  ";
    f.consumer.OnEvent("OnMessage", &message);
    // Null data or a null event name logs nothing, and the message text keeps its blanks.
    f.consumer.OnEvent("OnMessage", nullptr);
    f.consumer.OnEvent(nullptr, &message);
    EXPECT_EQ(f.Lines(), (std::vector<LogLine>{{8, "  as sent  "}}));
}

TEST(LoggingConsumer, WithoutParserOtherEventsShowOnlyTheirName) {
    ConsumerFixture f("LOOPBACK");
    char text[] = "the reason";
    f.consumer.OnEvent("OnError", text);
    f.consumer.OnEvent("Diagnostics", nullptr);
    EXPECT_EQ(f.Lines(), (std::vector<LogLine>{{8, "OnError"}, {8, "Diagnostics"}}));
}

TEST(LoggingConsumer, WithParserOtherEventsGoToItUnlessDataIsNull) {
    // RTU_MODBUS contains MODBUS and so gets an event parser, while LOOPBACK gets none.
    ConsumerFixture f("RTU_MODBUS");
    char text[] = "the reason";
    f.consumer.OnEvent("OnError", text);
    f.consumer.OnEvent("OnError", nullptr);
    f.consumer.OnEvent("Diagnostics", nullptr);
    EXPECT_EQ(f.Lines(), (std::vector<LogLine>{{8, "OnError: the reason"}}));
}

TEST(SimpleIdSetHandler, ForEachVisitsIdsInAscendingOrder) {
    Korvel::CS::SimpleIdSetHandler set;
    std::vector<int> visited;
    set.ForEach([&visited](int id) { visited.push_back(id); });
    EXPECT_TRUE(visited.empty());
    set.ids = {5, 1, 3};
    set.ForEach([&visited](int id) { visited.push_back(id); });
    EXPECT_EQ(visited, (std::vector<int>{1, 3, 5}));
}

}  // namespace
