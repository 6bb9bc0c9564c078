/*
 * Tests CopyFile, CopyToNewFile, ReplaceFile, SameFile and SameContent against real files in a
 * temporary directory. Each returns a bool. The tests check that value and what is left on disk
 * after success and failure. They also cover copies between links to one file, the file modes kept
 * or set, and refusal of sources that are not regular files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CopyFile.h"
#include "ServiceTestSupport.h"
#include "TestFiles.h"

namespace Korvel::Config::Detail {
namespace {

namespace fs = std::filesystem;
using Testing::ReadFile;
using Testing::TempDir;

TEST(CopyFile, CopiesEveryByteAndReportsWhatItCouldNotDo) {
    const TempDir dir;
    std::string binary(200 * 1024, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) {
        // Byte i is i * 7 cut to a char. Since 7 is odd, every 256 consecutive bytes hold all 256
        // values, zero included, so a copy that drops or alters any byte shows.
        binary[i] = static_cast<char>(i * 7);
    }
    const std::string source = dir.Write("source.bin", binary);
    const std::string target = dir.Write("target.bin", "old content that is longer than nothing");
    // The target already holds other content and must end up equal to the source.
    EXPECT_TRUE(CopyFile(target, source));
    EXPECT_EQ(ReadFile(target), binary);

    // An empty source gives an empty target.
    EXPECT_TRUE(CopyFile(target, dir.Write("empty", "")));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0U);

    // A missing source leaves the target alone.
    dir.Write("kept", "kept");
    EXPECT_FALSE(CopyFile(dir.Path("kept"), dir.Path("missing")));
    EXPECT_EQ(ReadFile(dir.Path("kept")), "kept");
    // A target that cannot be opened, and one that takes no byte.
    EXPECT_FALSE(CopyFile(dir.Path("no/such/dir/file"), source));
    // /dev/full opens but fails every write, so a copy with data fails, while an empty source
    // writes nothing and succeeds.
    EXPECT_FALSE(CopyFile("/dev/full", source));
    EXPECT_TRUE(CopyFile("/dev/full", dir.Path("empty")));
    // A source that opens but cannot be read.
    EXPECT_FALSE(CopyFile(dir.Path("from-dir"), dir.Path("")));
}

TEST(CopyFile, NeverTruncatesAFileIntoItself) {
    const TempDir dir;
    const std::string file = dir.Write("file", "content");
    fs::create_hard_link(file, dir.Path("hard"));
    fs::create_symlink(file, dir.Path("soft"));
    // Copying a file onto itself, through a hard link, or from a symlink to it succeeds and leaves
    // the content whole.
    EXPECT_TRUE(CopyFile(file, file));
    EXPECT_TRUE(CopyFile(dir.Path("hard"), file));
    EXPECT_TRUE(CopyFile(file, dir.Path("soft")));
    EXPECT_EQ(ReadFile(file), "content");
    // SameFile resolves links and compares identity, not content. A separate file with equal bytes
    // is not the same, and a missing path gives false.
    EXPECT_TRUE(SameFile(file, dir.Path("soft")));
    EXPECT_TRUE(SameFile(dir.Path("hard"), dir.Path("soft")));
    EXPECT_FALSE(SameFile(file, dir.Write("other", "content")));
    EXPECT_FALSE(SameFile(file, dir.Path("missing")));
    // SameContent compares bytes, so a file one byte shorter differs and a missing file gives
    // false.
    EXPECT_TRUE(SameContent(file, dir.Path("other")));
    EXPECT_FALSE(SameContent(file, dir.Write("shorter", "conten")));
    EXPECT_FALSE(SameContent(file, dir.Path("missing")));
}

TEST(CopyToNewFile, CreatesOnlyANewFileAndRemovesAPartialOne) {
    const TempDir dir;
    const std::string source = dir.Write("source", "data");
    EXPECT_TRUE(CopyToNewFile(dir.Path("new"), source));
    EXPECT_EQ(ReadFile(dir.Path("new")), "data");
    struct stat info {};
    ASSERT_EQ(::stat(dir.Path("new").c_str(), &info), 0);
    // The new file gets mode 0600.
    EXPECT_EQ(info.st_mode & 07777, 0600U);

    const std::string existing = dir.Write("existing", "keep");
    EXPECT_FALSE(CopyToNewFile(existing, source));
    EXPECT_EQ(ReadFile(existing), "keep");
    fs::create_symlink(dir.Path("nowhere"), dir.Path("dangling"));
    // A dangling symlink counts as existing: the copy fails and the file it points to is not
    // created.
    EXPECT_FALSE(CopyToNewFile(dir.Path("dangling"), source));
    EXPECT_FALSE(fs::exists(dir.Path("nowhere")));
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(CopyToNewFile(dir.Path("unread"), dir.Path("missing")));
    EXPECT_FALSE(fs::exists(dir.Path("unread")));
    // A source that opens but cannot be read: the half-made file goes again.
    EXPECT_FALSE(CopyToNewFile(dir.Path("partial"), dir.Path("")));
    EXPECT_FALSE(fs::exists(dir.Path("partial")));
}

TEST(ReplaceFile, SwapsInAWholeCopyWithTheTargetsMode) {
    const TempDir dir;
    const std::string target = dir.Write("target", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    fs::create_symlink(target, dir.Path("link"));
    const std::string source = dir.Write("source", "new content");
    // Replacing through a symlink writes the file it points to and keeps the link. The target's
    // 0604 mode is carried over.
    EXPECT_TRUE(ReplaceFile(dir.Path("link"), source));
    // The link still names the replaced file.
    EXPECT_TRUE(fs::is_symlink(dir.Path("link")));
    EXPECT_EQ(ReadFile(target), "new content");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604U);

    EXPECT_FALSE(ReplaceFile(target, dir.Path("missing")));
    // Failures change nothing. An absent target is not created, and a directory as target or
    // source is refused.
    EXPECT_FALSE(ReplaceFile(dir.Path("absent"), source));
    EXPECT_FALSE(fs::exists(dir.Path("absent")));
    EXPECT_FALSE(ReplaceFile(dir.Path(""), source));
    EXPECT_FALSE(ReplaceFile(target, dir.Path("")));
    EXPECT_EQ(ReadFile(target), "new content");
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path(""))) {
        ++entries;
    }
    // Three entries: target, link and source.
    EXPECT_EQ(entries, 3);
}

// The copies read regular files only: a FIFO would block them for ever and a device could fill
// the disk. Each source is refused at once and nothing is written.
TEST(CopyFile, EveryCopyRefusesASourceThatIsNoRegularFile) {
    const TempDir dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir.Path("fifo-link"));
    fs::create_symlink("/dev/zero", dir.Path("zero-link"));
    fs::create_directory(dir.Path("directory"));
    const std::string target = dir.Write("target", "kept");
    for (const std::string& source :
         {fifo, dir.Path("fifo-link"), dir.Path("zero-link"), dir.Path("directory")}) {
        SCOPED_TRACE(source);
        // The returned text names each call that reported success, so an empty outcome means all
        // four refused. A failed StopRunawayWrites gives "no limits", which fails the check
        // instead of running the calls without limits.
        const std::string outcome = Testing::InChild([&] {
            if (!Testing::StopRunawayWrites()) {
                return std::string("no limits");
            }
            return std::string(CopyFile(target, source) ? "copied " : "") +
                   (CopyToNewFile(dir.Path("new"), source) ? "new " : "") +
                   (ReplaceFile(target, source) ? "replaced " : "") +
                   (SameContent(source, source) ? "compared" : "");
        });
        EXPECT_EQ(outcome, "");
        EXPECT_EQ(ReadFile(target), "kept");
        EXPECT_FALSE(fs::exists(dir.Path("new")));
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path(""))) {
        ++entries;
    }
    // Five entries: the fifo, both links, the directory and the target, so nothing new was
    // written.
    EXPECT_EQ(entries, 5);
}

}  // namespace
}  // namespace Korvel::Config::Detail
