/*
 * Builds a channels configuration as XML text in memory and writes it to a temporary file whose
 * lifetime follows a ChannelsFile object. MakeChannelsFile writes the signals, ten commands, the
 * loopback library entry and one channel whose receive and transmit references depend on Traffic.
 * The constructor names the file after the process id, signal count and traffic, writes it and
 * records its size; the destructor deletes it.
 */
#include "bench/ChannelsFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace Korvel::Bench {

namespace {

constexpr int kCommands = 10;

std::string Guid(int i) {
    char text[40];
    // The last group is i padded with zeros to twelve digits, so i = 7 ends in "000000000007"; the
    // 36 characters and the NUL fit the 40-byte buffer.
    std::snprintf(text, sizeof text, "5a1d0000-0000-4000-8000-%012d", i);
    return text;
}

// The channel's references to signals first..last, each with its address.
void AppendReferences(std::string& xml, int first, int last) {
    for (int i = first; i <= last; ++i) {
        xml.append("  <Sig ref_id=\"").append(std::to_string(i)).append("\" addr=\"");
        // Each referenced signal gets the address 40000 plus its id, so signal 3 gets "40003".
        xml.append(std::to_string(40000 + i)).append("\"/>\n");
    }
}

std::string MakeChannelsFile(int signals, Traffic traffic) {
    std::string xml;
    // Reserves about 150 bytes per signal plus room for the fixed parts, so the string rarely has
    // to grow while it is built.
    xml.reserve(static_cast<std::size_t>(signals) * 150 + 1024);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n<Signals>\n";
    for (int i = 1; i <= signals; ++i) {
        const std::string id = std::to_string(i);
        xml.append("  <Sig id=\"").append(id).append("\" type=\"INT32\" guid=\"").append(Guid(i));
        xml.append("\" desc=\"Signal ").append(id);
        xml.append("\">Signal ").append(id).append("</Sig>\n");
    }
    xml += "</Signals>\n<Commands>\n";
    for (int i = 1; i <= kCommands; ++i) {
        const std::string id = std::to_string(i);
        xml.append("  <Cmd id=\"").append(id).append("\" type=\"BOOLEAN\" service=\"OPERATE\">");
        xml.append("Command ").append(id).append("</Cmd>\n");
    }
    xml +=
        "</Commands>\n"
        "<SignalSets><Set name=\"All\"><Rx><AllSignals/></Rx><Tx/></Set></SignalSets>\n"
        "<Libraries><Lib><Path>" BENCH_PLUGIN_PATH
        "</Path>"
        "<Protocol type=\"LOOPBACK\" sig_attributes=\"addr;!fn\" cmd_attributes=\"addr\"/>"
        "<Settings><Timeout>100</Timeout><Port>502</Port></Settings></Lib></Libraries>\n"
        "<Channels>\n<Channel id=\"1\" type=\"LOOPBACK\" name=\"Bench\">\n"
        "<Settings><Ip>127.0.0.1</Ip><Client>0</Client></Settings>\n<Rx>\n";
    if (traffic == Traffic::BOTH_WAYS) {
        AppendReferences(xml, 1, signals);
        xml += "</Rx>\n<Tx><AllSignals addr=\"io1++\" fn=\"3\"/></Tx>\n";
    } else {
        // Integer division splits the ids: with 5 signals, ids 1..2 are received and 3..5
        // transmitted.
        AppendReferences(xml, 1, signals / 2);
        xml += "</Rx>\n<Tx>\n";
        AppendReferences(xml, signals / 2 + 1, signals);
        xml += "</Tx>\n";
    }
    xml += "</Channel>\n</Channels>\n</Configuration>\n";
    return xml;
}

}  // namespace

ChannelsFile::ChannelsFile(int signals, Traffic traffic) {
    // TMPDIR is used only when it is set and not empty.
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/channels_bench." +
            std::to_string(::getpid()) + "." + std::to_string(signals) +
            (traffic == Traffic::BOTH_WAYS ? ".both" : ".half") + ".xml";
    const std::string text = MakeChannelsFile(signals, traffic);
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The stream is closed before its state is checked, so a failure while flushing also counts.
    out.close();
    if (!out) {
        // The partial file is deleted here because a constructor that throws never runs the
        // destructor.
        std::remove(path_.c_str());
        throw std::runtime_error("cannot write " + path_);
    }
    bytes_ = text.size();
}

ChannelsFile::~ChannelsFile() { std::remove(path_.c_str()); }

}  // namespace Korvel::Bench
