/*
 * Tests the parser tree end to end. XmlNodeParserEvents records each handler call as a tag with
 * the node's value and id, so a test can compare the exact order of calls. The fixture owns the
 * handlers, since a parser keeps only pointers to them. The cases cover where handlers run
 * relative to children, which children a template serves, required children, errors, reuse of
 * built children, templates, copies, clones and moves. The factory tests check which element gets
 * bound, that stream and file input read alike, the nesting depth and that concurrent callers get
 * separate documents.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "XmlNodeParserImpl.h"
#include "XmlTestSupport.h"
#include "xml_parser/LambdaHandler.h"
#include "xml_parser/XmlNodeHelpers.h"
#include "xml_parser/XmlNodeParser.h"

namespace Korvel::Common {
namespace {

using Testing::Load;
using Testing::ThrownMessage;

// Records every handler call as "<tag>:<node value>[#<id attribute>]".
class XmlNodeParserEvents : public ::testing::Test {
protected:
    XmlNodeHandler* Record(const std::string& tag) {
        // The id part is added only when the node has one, giving entries such as "a-before:A#1"
        // or "first:Root".
        handlers_.push_back(std::make_unique<LambdaHandler>([this, tag](tinyxml2::XMLNode* node) {
            std::string entry = tag + ":" + GetNodeType(node);
            if (const char* id = GetNodeAttr(node, "id")) {
                entry += std::string("#") + id;
            }
            events.push_back(entry);
        }));
        return handlers_.back().get();
    }

    // The exception thrown inside the handler reaches Parse's caller unchanged.
    XmlNodeHandler* Throw(const char* message) {
        handlers_.push_back(std::make_unique<LambdaHandler>(
            [message](tinyxml2::XMLNode*) { KORVEL_THROW(message); }));
        return handlers_.back().get();
    }

    std::unique_ptr<XmlNodeParser> Root(const char* xml, const char* name = "Root") {
        Load(doc, xml);
        // Binds to the first element named `name` found from the document, which by default is the
        // root.
        return CreateXmlNodeParser(doc, name);
    }

    tinyxml2::XMLDocument doc{true, tinyxml2::PRESERVE_WHITESPACE};
    std::vector<std::string> events;

private:
    // Owns every handler made by Record or Throw for the whole test, because parsers keep only
    // their pointers.
    std::vector<std::unique_ptr<LambdaHandler>> handlers_;
};

using Events = std::vector<std::string>;

TEST_F(XmlNodeParserEvents, HandlersAddedBeforeFirstTemplateRunBeforeChildrenLaterOnesAfter) {
    auto root = Root(R"(<Root><A id="1"><B id="x"/><B id="y"/></A><A id="2"/></Root>)");
    // A null handler is ignored, so it neither runs nor shifts the before/after split.
    root->AddHandler(nullptr);
    root->AddHandler(Record("root-before"));
    XmlNodeParser* a = root->AddOptionalChildNode("A");
    // Added after A's template, so this handler runs once the children are done.
    root->AddHandler(Record("root-after"));
    a->AddHandler(Record("a-before"));
    a->AddOptionalChildNode("B")->AddHandler(Record("b"));
    a->AddHandler(nullptr);
    a->AddHandler(Record("a-after"));

    root->Parse();

    // Each A runs its before handlers, then its B children, then its after handlers; A#2 has no B,
    // so its two handlers run back to back.
    EXPECT_EQ(events, (Events{"root-before:Root", "a-before:A#1", "b:B#x", "b:B#y", "a-after:A#1",
                              "a-before:A#2", "a-after:A#2", "root-after:Root"}));
}

TEST_F(XmlNodeParserEvents, DefaultTemplateServesUnnamedChildrenAndTextsButNeverComments) {
    // X, Y and the text have no template of their own and so use the default one; the
    // commented-out A never reaches any template.
    auto root = Root(R"(<Root><A id="1"/><X/>some text<!-- <A id="c"/> --><Y/><A id="2"/></Root>)");
    root->AddOptionalChildNode("A")->AddHandler(Record("a"));
    root->AddDefaultChildNode()->AddHandler(Record("default"));

    root->Parse();

    EXPECT_EQ(events, (Events{"a:A#1", "default:X", "default:some text", "default:Y", "a:A#2"}));
}

TEST_F(XmlNodeParserEvents, ChildWithoutTemplateIsSkippedWithItsWholeSubtree) {
    // Unknown has no template and there is no default, so the A inside it is never reached.
    auto root = Root(R"(<Root><Unknown><A id="deep"/></Unknown><A id="top"/>text</Root>)");
    root->AddOptionalChildNode("A")->AddHandler(Record("a"));

    root->Parse();

    EXPECT_EQ(events, (Events{"a:A#top"}));
}

TEST_F(XmlNodeParserEvents, ElementWithoutTemplatesNeverLooksAtItsChildren) {
    auto root = Root(R"(<Root><A id="1"/></Root>)");
    // With no template, Parse skips the children, and both handlers sit on the before side.
    root->AddHandler(Record("first"));
    root->AddHandler(Record("second"));

    root->Parse();

    EXPECT_EQ(events, (Events{"first:Root", "second:Root"}));
}

TEST_F(XmlNodeParserEvents, MissingRequiredChildrenAreListedInByteOrderBeforeAnyHandlerRuns) {
    struct Case {
        const char* xml;
        std::vector<const char*> required;
        const char* message;  // null: parse succeeds
    } cases[] = {
        {"<Root/>",
         {"Libraries", "Channels"},
         "Required child nodes Channels Libraries not presence"},
        {"<Root><Libraries/></Root>",
         {"Libraries", "Channels"},
         "Required child nodes Channels not presence"},
        {"<Root><!--<Channels/>--><Libraries/></Root>",
         {"Libraries", "Channels"},
         "Required child nodes Channels not presence"},
        {"<Root><b/></Root>", {"b", "a", "B", "a"}, "Required child nodes B a not presence"},
        {"<Root><Channels/><Libraries/><Channels/></Root>", {"Libraries", "Channels"}, nullptr},
        {"<Root>Channels<Libraries/></Root>", {"Libraries", "Channels"}, nullptr},
    };
    // Missing names come in std::set byte order, so upper case sorts first ("B a"), and the
    // duplicate "a" is listed once. The text child "Channels" meets the requirement because its
    // value is its text; a commented-out element does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        events.clear();
        tinyxml2::XMLDocument local(true, tinyxml2::PRESERVE_WHITESPACE);
        Load(local, c.xml);
        auto root = CreateXmlNodeParser(local, "Root");
        // "before" sits ahead of the first template and "after" behind it; neither runs when the
        // check fails.
        root->AddHandler(Record("before"));
        for (const char* name : c.required) {
            root->AddRequiredChildNode(name);
        }
        root->AddHandler(Record("after"));

        const std::string message = ThrownMessage([&] { root->Parse(); });

        if (c.message != nullptr) {
            EXPECT_EQ(message, c.message);
            EXPECT_TRUE(events.empty());
        } else {
            EXPECT_EQ(message, "<no exception>");
            EXPECT_EQ(events, (Events{"before:Root", "after:Root"}));
        }
    }
}

TEST_F(XmlNodeParserEvents, MissingRequiredChildStopsAtThatElementAfterEnclosingHandlersRan) {
    // A#1 passes the check and runs its handler. A#2 lacks B and throws before its handler runs,
    // so neither A#3 nor root-after is reached.
    auto root = Root(R"(<Root><A id="1"><B/></A><A id="2"/><A id="3"><B/></A></Root>)");
    root->AddHandler(Record("root-before"));
    XmlNodeParser* a = root->AddOptionalChildNode("A");
    root->AddHandler(Record("root-after"));
    a->AddHandler(Record("a-before"));
    a->AddRequiredChildNode("B");

    EXPECT_EQ(ThrownMessage([&] { root->Parse(); }), "Required child nodes B not presence");
    EXPECT_EQ(events, (Events{"root-before:Root", "a-before:A#1"}));
}

TEST_F(XmlNodeParserEvents, HandlerErrorPassesThroughAndStopsTheParse) {
    auto root = Root(R"(<Root><A id="1"/><A id="2"/></Root>)");
    XmlNodeParser* a = root->AddOptionalChildNode("A");
    root->AddHandler(Record("root-after"));
    a->AddHandler(Record("a"));
    // Runs after "a" on A#1, so A#1 is recorded once and neither A#2 nor root-after is recorded.
    a->AddHandler(Throw("Bad element"));

    EXPECT_EQ(ThrownMessage([&] { root->Parse(); }), "Bad element");
    EXPECT_EQ(events, (Events{"a:A#1"}));
}

TEST_F(XmlNodeParserEvents, SecondParseReusesTheFirstClonesWithoutRereadingTheDocument) {
    auto root = Root(R"(<Root><A id="1"/><A id="2"/></Root>)");
    XmlNodeParser* a = root->AddOptionalChildNode("A");
    a->AddHandler(Record("a"));
    // Grows the document while the first clone is parsed: the clones of an element are all
    // made before the first of them is parsed, so the new element is never seen.
    bool grown = false;
    // Appends a new A on its first call only; the second Parse must still reuse the two children
    // built the first time.
    LambdaHandler grow([&](tinyxml2::XMLNode*) {
        if (!grown) {
            grown = true;
            auto* added = doc.NewElement("A");
            added->SetAttribute("id", "new");
            doc.RootElement()->InsertEndChild(added);
        }
    });
    a->AddHandler(&grow);

    root->Parse();
    root->Parse();

    EXPECT_EQ(events, (Events{"a:A#1", "a:A#2", "a:A#1", "a:A#2"}));
}

TEST_F(XmlNodeParserEvents, TemplateIsNeverParsedItself) {
    auto root = Root("<Root/>");
    XmlNodeParser* a = root->AddOptionalChildNode("A");
    // A template is made with a null node, so parsing it directly throws.
    EXPECT_EQ(ThrownMessage([&] { a->Parse(); }), "Node is null");
}

TEST_F(XmlNodeParserEvents, RedeclaredNameKeepsItsFirstTemplate) {
    auto root = Root(R"(<Root><A id="1"/><Z/></Root>)");
    XmlNodeParser* optional = root->AddOptionalChildNode("A");
    // AddRequiredChildNode returns the existing template for A, and AddOptionalChildNode("")
    // returns the default template.
    EXPECT_EQ(root->AddRequiredChildNode("A"), optional);
    XmlNodeParser* fallback = root->AddDefaultChildNode();
    EXPECT_EQ(root->AddDefaultChildNode(), fallback);
    EXPECT_EQ(root->AddOptionalChildNode(""), fallback);
    optional->AddHandler(Record("a"));
    fallback->AddHandler(Record("default"));

    root->Parse();

    // Z has no template of its own, so it falls to the default.
    EXPECT_EQ(events, (Events{"a:A#1", "default:Z"}));
}

TEST_F(XmlNodeParserEvents, CopiesShareTemplatesButBuildTheirOwnChildren) {
    Load(doc, R"(<Root><A id="1"/></Root>)");
    Detail::XmlNodeParserImpl original(doc.RootElement());
    original.AddHandler(Record("root"));
    XmlNodeParser* a = original.AddOptionalChildNode("A");
    // This Parse builds the original's child for A#1 from the template while the template still
    // has no handler.
    original.Parse();

    // A#2 is added after the original built its children, so only the copy, which starts with no
    // children, sees it.
    auto* added = doc.NewElement("A");
    added->SetAttribute("id", "2");
    doc.RootElement()->InsertEndChild(added);
    // Configured after the copy: still seen by it, since the template is shared.
    Detail::XmlNodeParserImpl copy(original);
    a->AddHandler(Record("a"));
    events.clear();

    copy.Parse();
    original.Parse();

    // The original's clone of A#1 was made before the template got its handler.
    EXPECT_EQ(events, (Events{"root:Root", "a:A#1", "a:A#2", "root:Root"}));
}

TEST_F(XmlNodeParserEvents, CloneParsesAnotherNodeWithTheSameConfiguration) {
    Load(doc, R"(<Root><A id="1"><B id="b1"/></A><A id="2"><B id="b2"/></A></Root>)");
    Detail::XmlNodeParserImpl first(doc.RootElement()->FirstChildElement("A"));
    first.AddHandler(Record("a"));
    first.AddOptionalChildNode("B")->AddHandler(Record("b"));

    // The clone shares first's handlers and B template but is bound to the second A.
    auto second = first.Clone(doc.RootElement()->LastChildElement("A"));
    second->Parse();

    EXPECT_EQ(events, (Events{"a:A#2", "b:B#b2"}));
}

TEST_F(XmlNodeParserEvents, MoveAssignmentTakesNodeAndConfigurationButKeepsItsChildren) {
    Load(doc, R"(<Root><A id="1"/><Other><A id="2"/></Other></Root>)");
    Detail::XmlNodeParserImpl target(doc.RootElement());
    target.AddOptionalChildNode("A")->AddHandler(Record("old"));
    // Builds target's child for A#1, which carries the "old" handler.
    target.Parse();

    Detail::XmlNodeParserImpl source(doc.RootElement()->FirstChildElement("Other"));
    source.AddHandler(Record("source"));
    source.AddOptionalChildNode("A")->AddHandler(Record("new"));
    // Target takes Other and the setup with "source" and "new", and source is left with target's
    // old setup.
    target = std::move(source);
    events.clear();

    // The node and handlers are the source's; the children made on the first Parse stay.
    target.Parse();

    // "new" never runs: the children kept from the first Parse were cloned from target's old A
    // template.
    EXPECT_EQ(events, (Events{"source:Other", "old:A#1"}));
}

TEST(XmlNodeParserFactory, DocumentFactoryFindsTheNamedElement) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // Channel is found two levels down by the deep search; Libraries is absent, so creation throws
    // before any parser exists.
    Load(doc, R"(<Configuration><Channels><Channel id="7"/></Channels></Configuration>)");
    struct Case {
        const char* name;
        const char* expected;  // value of the element bound, null: throws
    } cases[] = {
        {"Configuration", "Configuration"},
        {"Channel", "Channel"},
        {"Libraries", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected == nullptr) {
            EXPECT_EQ(ThrownMessage([&] { CreateXmlNodeParser(doc, c.name); }),
                      std::string("The XML node of type ") + c.name + " is missing");
            continue;
        }
        const char* bound = nullptr;
        // Records the value of the element the parser was bound to.
        LambdaHandler record([&](tinyxml2::XMLNode* node) { bound = GetNodeType(node); });
        auto parser = CreateXmlNodeParser(doc, c.name);
        parser->AddHandler(&record);
        parser->Parse();
        EXPECT_STREQ(bound, c.expected);
    }
}

class XmlNodeParserStream : public ::testing::Test {
protected:
    void SetUp() override {
        // A per-process temporary directory for the files that the stream and file factories read.
        dir_ = std::filesystem::temp_directory_path() /
               ("xml_parser_stream_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const auto path = dir_ / name;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before anyone opens it.
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(XmlNodeParserStream, KeepsTextsUntrimmedWithEntitiesResolved) {
    std::ifstream in(Write("ok.xml", "<Root>\n  <Path>  a &amp; b  </Path>\n</Root>"));
    std::string text;
    LambdaHandler read([&](tinyxml2::XMLNode* node) { text = GetNodeText(node); });
    auto root = CreateXmlNodeParser(in, "Root");
    root->AddOptionalChildNode("Path")->AddHandler(&read);
    root->Parse();
    // Entities are resolved and the spaces around the text are kept, because the kept document
    // preserves whitespace.
    EXPECT_EQ(text, "  a & b  ");
}

TEST_F(XmlNodeParserStream, MalformedEmptyOrUnopenedInputIsIncorrectFormat) {
    // 1000 nested elements exceed the XML library's depth limit, so this parse fails like
    // malformed input.
    const std::string deep = [] {
        std::string open, close;
        for (int i = 0; i < 1000; ++i) {
            open += "<N>";
            close += "</N>";
        }
        return "<Root>" + open + close + "</Root>";
    }();
    struct Case {
        const char* label;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"unclosed", "<Root><A></Root>"},
        {"mismatched end tag", "<Root></Other>"},
        {"nested beyond the XML library's depth limit", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::ifstream in(Write("bad.xml", c.text));
        EXPECT_EQ(ThrownMessage([&] { CreateXmlNodeParser(in, "Root"); }), "Incorrect XML format");
    }
    // An unopened stream reads as empty text, which fails the same way.
    std::ifstream unopened;
    EXPECT_EQ(ThrownMessage([&] { CreateXmlNodeParser(unopened, "Root"); }),
              "Incorrect XML format");
}

// The file factory reads the file at its size, the stream factory up to its end: both see the
// same document, which ends at a zero byte.
TEST_F(XmlNodeParserStream, TheFileFactoryReadsLikeTheStreamFactory) {
    const std::string texts[] = {
        "<Root>\n  <Path>  a &amp; b  </Path>\n</Root>",
        "",
        "<Root><Path>x</Path>",
        std::string("<Root><Path>x</Path></Root>\0<Root><Path>y</Path></Root>", 54),
        std::string("<Root><Path>x</Path>\0</Root>", 29),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto path = Write("same.xml", text);
        // Runs one factory and returns "<error>|<text seen>", with "nothing" when the Path handler
        // never ran.
        auto outcome = [](auto makeParser) {
            std::string seen = "nothing";
            LambdaHandler read([&](tinyxml2::XMLNode* node) { seen = GetNodeText(node); });
            const std::string error = ThrownMessage([&] {
                auto root = makeParser();
                root->AddOptionalChildNode("Path")->AddHandler(&read);
                root->Parse();
            });
            return error + "|" + seen;
        };
        std::ifstream in(path);
        const std::string byStream = outcome([&] { return CreateXmlNodeParser(in, "Root"); });
        // The FILE is closed by fclose when the unique_ptr goes out of scope.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"),
                                                                   &std::fclose);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(outcome([&] { return CreateXmlNodeParser(file.get(), "Root"); }), byStream);
    }
}

TEST_F(XmlNodeParserStream, ModeratelyNestedDocumentIsAccepted) {
    std::string open, close;
    for (int i = 0; i < 50; ++i) {
        open += "<N>";
        close += "</N>";
    }
    std::ifstream in(Write("nested.xml", "<Root>" + open + "<Leaf/>" + close + "</Root>"));
    int leaves = 0;
    LambdaHandler count([&](tinyxml2::XMLNode*) { ++leaves; });
    // Leaf lies inside 50 N elements below Root and is reached through FindChildNode's recursion.
    auto leaf = CreateXmlNodeParser(in, "Leaf");
    leaf->AddHandler(&count);
    leaf->Parse();
    EXPECT_EQ(leaves, 1);
}

TEST_F(XmlNodeParserStream, ConcurrentCallersEachGetTheirOwnDocument) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 20;
    std::vector<std::filesystem::path> files;
    for (int t = 0; t < kThreads; ++t) {
        files.push_back(Write("t" + std::to_string(t) + ".xml",
                              "<Root><Id>" + std::to_string(t) + "</Id></Root>"));
    }
    // Counts the reads that do not give back the thread's own number.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                std::ifstream in(files[t]);
                // Each round parses into a new kept document, 160 in all across the threads.
                auto id = CreateXmlNodeParser(in, "Id");
                std::string seen;
                LambdaHandler read([&](tinyxml2::XMLNode* node) { seen = GetNodeText(node); });
                id->AddHandler(&read);
                id->Parse();
                if (seen != std::to_string(t)) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace Korvel::Common
