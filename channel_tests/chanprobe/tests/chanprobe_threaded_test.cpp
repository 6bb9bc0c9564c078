// End-to-end with the plug-in's events and writes on its own thread: the operator's session
// runs while the plug-in answers concurrently (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "ChanprobeProcess.h"
#include "E2eSupport.h"

namespace {

using std::chrono::seconds;

TEST_F(ChanprobeTest, APluginAnsweringOnItsOwnThreadServesAWholeSession) {
    // The example channel with the plug-in's thread switched on.
    std::ifstream example(std::string(CHANPROBE_EXAMPLES_DIR) + "/loopback.xml");
    std::string xml((std::istreambuf_iterator<char>(example)), std::istreambuf_iterator<char>());
    const std::string inline_ = "<Connect>inline</Connect>";
    ASSERT_NE(xml.find(inline_), std::string::npos);
    xml.replace(xml.find(inline_), inline_.size(),
                "<Connect>delayed</Connect><ConnectDelayMs>50</ConnectDelayMs>"
                "<Threaded>1</Threaded>");
    const std::string config = WriteFile("threaded.xml", xml);

    ChanprobeProcess process({config, "-c", "-f", "threaded.log"}, workDir);
    const auto limit = seconds(60);
    ASSERT_TRUE(process.WaitForOutput(" Main menu", limit)) << process.Output();
    // Each answer of the plug-in is awaited before the next command goes out.
    process.Write("send\n12\n-7\n0\nn\n13\n2.5\n0\ny\n");
    ASSERT_TRUE(process.WaitForOutput("Rx  id = 2 ", limit)) << process.Output();
    ASSERT_TRUE(process.WaitForOutput("Rx  id = 3 ", limit)) << process.Output();
    process.Write("sendc\n2\n55\n\n\ny\n");
    ASSERT_TRUE(process.WaitForOutput("Rx  id = 2 guid =  type = 3 addr = 102 value = 55", limit))
        << process.Output();
    process.Write("gi\n");
    ASSERT_TRUE(
        process.WaitForOutput("General Interrogation completed: 6 signal(s) refreshed", limit))
        << process.Output();
    process.Write("req\n77\n");
    ASSERT_TRUE(process.WaitForOutput("    OnError\n", limit)) << process.Output();
    process.Write("addr\n30\ng\n3\nk\nv\nn\naddt\n31\ng\n3\necho\n30\nn\nsend\n31\n8\n1\ny\n");
    ASSERT_TRUE(process.WaitForOutput("Rx  id = 30 guid = g type = 3 k = v value = 8", limit))
        << process.Output();
    process.Write("dels\n30\nget\nexit\n");
    process.CloseInput();
    ASSERT_TRUE(process.WaitForExit(limit)) << process.Output();
    EXPECT_EQ(process.ExitCode(), 0);
    EXPECT_EQ(process.Errors(), "");

    const std::string log = ReadLogFile(workDir / "threaded.log");
    for (const char* line : {
             "<time> D Connection established\n",
             "<time> D Send signal success\n",
             "<time> D Send command success\n",
             "<time> D General Interrogation success\n",
             "<time> D Request Signal (id = 77) result: INCORRECT_SIGNAL\n",
             "<time> D RX signal (id = 30') added successfully\n",
             "<time> D Signal (id = 30') successfully deleted\n",
             "<time> D chanprobe stopped successfully.\n",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    // Disconnect's event comes from the plug-in's thread and is still delivered before the
    // channel is handed back.
    EXPECT_NE(log.find("<time> D Connection lost\n"), std::string::npos) << log;
}

}  // namespace
