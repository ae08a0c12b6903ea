/*
 * Tests the save journal and batch undo against real tagged MP3 files in a temporary folder, with
 * the state folder redirected by ScopedConfigHome. A save opens a batch, records each file before
 * writing it, completes the entry with the file's stamp after writing and closes the batch. Undo
 * takes the newest batch and restores each file that still matches what the save left; it reports
 * changed and damaged entries instead of touching them. The tests cover where the journal lives
 * and who may own it, pruning by count and size, settling a save cut short, and saves killed at
 * random moments in a child process.
 */
#include "control/writer/ID3v2TagWriter.h"
#include "platform/AtomicTextFile.h"
#include "platform/CodePage.h"
#include "tagger/journal/BatchUndo.h"
#include "tagger/journal/SaveJournal.h"
#include "tests/support/TestSupport.h"
#include "tests/tagger/journal/TaggedFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using journaltest::TagKind;
using tagger::BatchUndo;
using tagger::FileStamp;
using tagger::JournalBatch;
using tagger::SaveJournal;
using testsupport::ReadFileBytes;

// A save as the tagger makes it: each file recorded, written, its stamp kept.
void JournaledSave(const SaveJournal& journal, const std::vector<std::string>& paths,
                   const std::u16string& title) {
    // Recording comes before writing so the entry holds the file as it was, and Complete comes
    // after writing so the entry holds the stamp the save left.
    std::string why;
    std::optional<JournalBatch> batch = journal.BeginBatch(why);
    ASSERT_TRUE(batch) << why;
    for (const std::string& path : paths) {
        const std::optional<int> entry = batch->Record(path, why);
        ASSERT_TRUE(entry) << why;
        ASSERT_TRUE(control::WriteID3v2Tags(platform::Utf8ToUtf16(path), title, u"New Artist",
                                            u"New Album", u"2026", u"Rock", u"", u"1", true, 0));
        batch->Complete(*entry, *FileStamp::Of(path));
    }
    batch->Close();
}

class JournalTest : public ::testing::Test {
  protected:
    // An empty path means the tagged file could not be made, and tests skip on it.
    std::string Make(const std::string& name, TagKind kind) {
        const std::string path = files.path() + "/" + name;
        std::string why;
        if (!journaltest::MakeTaggedFile(path, kind, why))
            return {};
        return path;
    }
    // EXPECT rather than ASSERT, so the helper still returns an empty report when there is nothing
    // to undo.
    BatchUndo::Report UndoNewest() {
        const std::optional<JournalBatch> batch = journal.NewestToUndo();
        EXPECT_TRUE(batch);
        return batch ? BatchUndo::Run(*batch) : BatchUndo::Report{};
    }

    // Members are initialised in declaration order, so config redirects the state folder before
    // FolderFor builds the journal's path from it.
    testsupport::ScopedConfigHome config;
    testsupport::TempDir files;
    SaveJournal journal{SaveJournal::FolderFor("Orvane", "Trackwright")};
};

TEST_F(JournalTest, TheJournalLivesUnderTheStateFolderOrLocalStateWhenUnset) {
    EXPECT_EQ(config.statePath() + "/Orvane/Trackwright/journal", journal.Folder());
    const std::string state = config.statePath();
    // With XDG_STATE_HOME unset, or set to a relative path, which the XDG base directory rules
    // make invalid, the journal falls back to $HOME/.local/state.
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(std::string(std::getenv("HOME")) + "/.local/state/Orvane/Trackwright/journal",
              SaveJournal::FolderFor("Orvane", "Trackwright"));
    setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(std::string(std::getenv("HOME")) + "/.local/state/Orvane/Trackwright/journal",
              SaveJournal::FolderFor("Orvane", "Trackwright"));
    // Puts back the state folder the fixture set.
    setenv("XDG_STATE_HOME", state.c_str(), 1);
}

TEST_F(JournalTest, SaveThenUndoGivesBackEveryKindOfFileByteForByteWithItsTime) {
    std::vector<std::string> paths;
    std::vector<testsupport::Bytes> before;
    std::vector<FileStamp> stamps;
    for (TagKind kind : {TagKind::CoverArt, TagKind::EightBit, TagKind::Version24, TagKind::None}) {
        const std::string path = Make(std::string(journaltest::TagKindName(kind)) + ".mp3", kind);
        if (path.empty())
            GTEST_SKIP() << "encoder or mutagen missing";
        paths.push_back(path);
        before.push_back(ReadFileBytes(path));
        stamps.push_back(*FileStamp::Of(path));
    }
    JournaledSave(journal, paths, u"Saved");
    // Proves the save changed every file, so the later comparison with the old bytes shows a
    // restore and not an untouched file.
    for (size_t i = 0; i < paths.size(); ++i)
        ASSERT_NE(before[i], ReadFileBytes(paths[i])) << paths[i];

    const BatchUndo::Report report = UndoNewest();
    // The restored paths come back in the order the save recorded them.
    EXPECT_EQ(paths, report.restored);
    EXPECT_TRUE(report.changed.empty() && report.failed.empty() && report.damaged.empty());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(before[i], ReadFileBytes(paths[i])) << paths[i];
        EXPECT_EQ(stamps[i], *FileStamp::Of(paths[i])) << paths[i];
    }
    EXPECT_FALSE(journal.NewestToUndo()) << "an undone batch is not undone twice";
}

TEST_F(JournalTest, UndoGoesBackOneSaveAtATime) {
    const std::string path = Make("a.mp3", TagKind::EightBit);
    if (path.empty())
        GTEST_SKIP() << "encoder or mutagen missing";
    const testsupport::Bytes original = ReadFileBytes(path);
    JournaledSave(journal, {path}, u"First");
    const testsupport::Bytes first = ReadFileBytes(path);
    JournaledSave(journal, {path}, u"Second");
    UndoNewest();
    EXPECT_EQ(first, ReadFileBytes(path));
    UndoNewest();
    EXPECT_EQ(original, ReadFileBytes(path));
}

// Each way a file can change after the save: a new tag by another program (size), a touch
// (time), different audio of the same size and time.
TEST_F(JournalTest, AFileChangedAfterTheSaveIsLeftAloneAndNamed) {
    // One file is changed in each of three ways after the save, and the fourth is left as the save
    // wrote it.
    const std::string retagged = Make("retagged.mp3", TagKind::CoverArt);
    if (retagged.empty())
        GTEST_SKIP() << "encoder or mutagen missing";
    const std::string touched = Make("touched.mp3", TagKind::EightBit);
    const std::string reencoded = Make("reencoded.mp3", TagKind::None);
    const std::string untouched = Make("untouched.mp3", TagKind::Version24);
    const testsupport::Bytes original = ReadFileBytes(untouched);
    JournaledSave(journal, {retagged, touched, reencoded, untouched}, u"Saved");

    std::string why;
    ASSERT_TRUE(journaltest::MakeTaggedFile(retagged, TagKind::EightBit, why));
    const FileStamp stamp = *FileStamp::Of(touched);
    FileStamp later = stamp;
    // Only the time moves, by 60 seconds; the bytes stay as saved.
    later.seconds += 60;
    ASSERT_EQ(0, later.RestoreModificationTime(touched));
    testsupport::Bytes audio = ReadFileBytes(reencoded);
    // One byte 100 from the end is flipped, and the old stamp is put back after the write, so only
    // the content tells this file apart from the saved one.
    audio[audio.size() - 100] ^= 0x55;
    const FileStamp reencodedStamp = *FileStamp::Of(reencoded);
    files.Write("reencoded.mp3", audio);
    ASSERT_EQ(0, reencodedStamp.RestoreModificationTime(reencoded));
    const testsupport::Bytes changed[] = {ReadFileBytes(retagged), ReadFileBytes(touched),
                                          ReadFileBytes(reencoded)};

    const BatchUndo::Report report = UndoNewest();
    EXPECT_EQ((std::vector<std::string>{retagged, touched, reencoded}), report.changed);
    EXPECT_EQ(std::vector<std::string>{untouched}, report.restored);
    EXPECT_EQ(changed[0], ReadFileBytes(retagged));
    EXPECT_EQ(changed[1], ReadFileBytes(touched));
    EXPECT_EQ(changed[2], ReadFileBytes(reencoded));
    EXPECT_EQ(original, ReadFileBytes(untouched));
}

// Every cut of an entry and a flipped byte anywhere in it: the record is reported, the file
// is not touched.
TEST_F(JournalTest, ADamagedOrCutEntryIsReportedAndNeverTrusted) {
    const std::string path = Make("a.mp3", TagKind::CoverArt);
    if (path.empty())
        GTEST_SKIP() << "encoder or mutagen missing";
    JournaledSave(journal, {path}, u"Saved");
    const testsupport::Bytes saved = ReadFileBytes(path);
    const std::optional<JournalBatch> batch = journal.NewestToUndo();
    ASSERT_TRUE(batch);
    const std::string entryPath = batch->Folder() + "/000001.entry";
    const std::string entry = *platform::AtomicTextFile::Read(entryPath);

    std::mt19937 random(7);
    std::vector<std::string> damaged;
    // The step 1 + cut/8 makes the cuts dense at the start and sparser later: 0 to 8 one by one,
    // then 10, 12, 14, 16, 19, 22 and so on. The full length is never included.
    for (size_t cut = 0; cut < entry.size(); cut += 1 + cut / 8)
        damaged.push_back(entry.substr(0, cut));
    for (int flip = 0; flip < 64; ++flip) {
        std::string copy = entry;
        // XOR with 1 to 255, never 0, so the chosen byte always changes. The fixed seed repeats
        // the same flips on every run.
        copy[random() % copy.size()] ^= static_cast<char>(1 + random() % 255);
        damaged.push_back(copy);
    }
    for (const std::string& bytes : damaged) {
        ASSERT_EQ(0, platform::AtomicTextFile::Replace(entryPath, bytes, 0600));
        const BatchUndo::Report report = BatchUndo::Run(*batch);
        // The size is printed so a failure shows which cut or copy broke.
        ASSERT_EQ(std::vector<std::string>{entryPath}, report.damaged) << bytes.size();
        ASSERT_TRUE(report.restored.empty());
        ASSERT_EQ(saved, ReadFileBytes(path));
    }
}

TEST_F(JournalTest, KeepsTheNewestTwentyBatchesAndAtMost64MiB) {
    const std::string path = Make("a.mp3", TagKind::EightBit);
    if (path.empty())
        GTEST_SKIP() << "encoder or mutagen missing";
    // 23 saves with pruning after each must leave KeptBatches of them; the batches are indexed
    // oldest first.
    for (int i = 0; i < 23; ++i) {
        JournaledSave(journal, {path}, u"Save " + platform::Utf8ToUtf16(std::to_string(i)));
        journal.Prune();
    }
    std::vector<JournalBatch> batches = journal.Batches();
    ASSERT_EQ(SaveJournal::KeptBatches, batches.size());

    // A batch that does not fit beside the newer ones goes with every older one; the newest
    // stays whatever its size.
    const std::string big(40u << 20, 'x');
    ASSERT_EQ(0, platform::AtomicTextFile::Replace(batches[15].Folder() + "/filler", big, 0600));
    ASSERT_EQ(0, platform::AtomicTextFile::Replace(batches[19].Folder() + "/filler", big, 0600));
    // Counting back from the newest: batch 19 holds 40 MiB and 18 to 16 are small, and 15 would
    // push the total past 64 MiB. So 15 goes, and with it every older batch.
    journal.Prune();
    std::vector<std::string> left;
    for (const JournalBatch& batch : journal.Batches())
        left.push_back(batch.Folder());
    EXPECT_EQ((std::vector<std::string>{batches[16].Folder(), batches[17].Folder(),
                                        batches[18].Folder(), batches[19].Folder()}),
              left);
    // A 70 MiB newest batch alone exceeds the limit; it is kept and every other batch goes.
    const std::string huge(70u << 20, 'x');
    ASSERT_EQ(0, platform::AtomicTextFile::Replace(batches[19].Folder() + "/filler", huge, 0600));
    journal.Prune();
    ASSERT_EQ(1u, journal.Batches().size());
    EXPECT_EQ(batches[19].Folder(), journal.Batches()[0].Folder());
}

TEST_F(JournalTest, AFailedWriteLeavesNoBatchBehind) {
    std::string why;
    std::optional<JournalBatch> batch = journal.BeginBatch(why);
    ASSERT_TRUE(batch) << why;
    // Recording a file that does not exist fails, and closing a batch with no entries leaves no
    // folder behind.
    EXPECT_FALSE(batch->Record(files.path() + "/missing.mp3", why));
    batch->Close();
    EXPECT_TRUE(journal.Batches().empty());
}

// What a save killed in the middle leaves: one file written but not yet stamped in the journal,
// one recorded but not yet written, and the name of a finished temporary file that the killed
// writer gave it just before its rename. The next start settles all three.
TEST_F(JournalTest, TheNextStartSettlesWhatAKilledSaveLeft) {
    const std::string written = Make("written.mp3", TagKind::CoverArt);
    const std::string untouched = Make("untouched.mp3", TagKind::Version24);
    if (written.empty() || untouched.empty())
        GTEST_SKIP() << "encoder or mutagen missing";
    const testsupport::Bytes original = ReadFileBytes(written);
    std::string why;
    std::optional<JournalBatch> batch = journal.BeginBatch(why);
    ASSERT_TRUE(batch) << why;
    ASSERT_TRUE(batch->Record(written, why)) << why;
    ASSERT_TRUE(control::WriteID3v2Tags(platform::Utf8ToUtf16(written), u"Saved", u"", u"", u"",
                                        u"", u"", u"", true, 0));
    ASSERT_TRUE(batch->Record(untouched, why)) << why;
    // A file under a temporary writer's name, with the same bytes as the file it would have
    // replaced.
    const std::string leftover = files.Write(".tagwrite-k1ll3d00", ReadFileBytes(untouched));

    // Settling removes the leftover file and drops the entry of the file that was never written.
    // It completes the written file's entry with its current stamp, so that entry can be undone.
    journal.ResolveUnfinished();
    EXPECT_FALSE(std::filesystem::exists(leftover));
    const std::vector<JournalBatch::Item> items = journal.Batches().at(0).Items();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(written, items[0].entry->path);
    EXPECT_EQ(FileStamp::Of(written), items[0].after);
    EXPECT_EQ(1u, UndoNewest().restored.size());
    EXPECT_EQ(original, ReadFileBytes(written));
}

// The save runs in a child process that is killed at a random moment, many times: the journal
// may be cut anywhere, and undo must then give each file back whole or leave it as the save
// left it, never anything else.
TEST_F(JournalTest, AKillAtAnyMomentOfTheSaveNeverMakesUndoWriteAWrongTag) {
    std::vector<std::string> paths;
    for (TagKind kind : {TagKind::CoverArt, TagKind::EightBit, TagKind::Version24, TagKind::None}) {
        const std::string path = Make(std::string(journaltest::TagKindName(kind)) + ".mp3", kind);
        if (path.empty())
            GTEST_SKIP() << "encoder or mutagen missing";
        paths.push_back(path);
    }
    std::vector<testsupport::Bytes> originals, saved;
    for (const std::string& path : paths)
        originals.push_back(ReadFileBytes(path));
    const auto started = std::chrono::steady_clock::now();
    JournaledSave(journal, paths, u"Saved");
    // The length of one full save bounds the random delay before each kill, so kills land anywhere
    // within a save.
    const auto saveTime = std::chrono::steady_clock::now() - started;
    for (const std::string& path : paths)
        saved.push_back(ReadFileBytes(path));
    // Each run starts from the original files and an empty journal, so every kill is judged alone.
    const auto restoreOriginals = [&] {
        for (size_t i = 0; i < paths.size(); ++i)
            files.Write(paths[i].substr(files.path().size() + 1), originals[i]);
        for (JournalBatch& batch : journal.Batches())
            batch.Remove();
    };

    std::mt19937 random(20261212);
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count();
    int undone = 0;
    for (int run = 0; run < 40; ++run) {
        restoreOriginals();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // _exit skips atexit handlers and the flushing of stdio buffers, so the child cannot
            // run the test framework's shutdown a second time.
            JournaledSave(journal, paths, u"Saved");
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(random() % static_cast<uint64_t>(longest + 1)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        if (const std::optional<JournalBatch> batch = journal.NewestToUndo()) {
            const BatchUndo::Report report = BatchUndo::Run(*batch);
            // Runs killed early leave no batch, or one with nothing to restore; the count proves
            // that some runs got far enough.
            undone += static_cast<int>(report.restored.size());
        }
        for (size_t i = 0; i < paths.size(); ++i) {
            const testsupport::Bytes now = ReadFileBytes(paths[i]);
            // After any kill and undo, a file must be byte for byte either the original or the
            // saved version.
            ASSERT_TRUE(now == originals[i] || now == saved[i])
                << "run " << run << ": " << paths[i];
        }
    }
    EXPECT_GT(undone, 0) << "no run got far enough to undo anything";
}

} // namespace

namespace {

// A journal folder someone else could change is not used; a new batch says why.
TEST(SaveJournalTrust, AFolderNotTheUsersOwnOrWritableByOthersIsNotUsed) {
    // Each case first lets BeginBatch create the folder, then spoils it, and expects the next
    // BeginBatch to refuse with a reason containing the given text.
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> spoil;
        std::string why;
    } cases[] = {
        {"writable by others", [](const std::string& f) { ::chmod(f.c_str(), 0777); },
         " is writable by others"},
        {"another user's",
         [](const std::string& f) { ASSERT_EQ(0, ::chown(f.c_str(), 65534, 65534)); },
         " is not a folder of the user's own"},
        {"its parent writable by others",
         [](const std::string& f) { ::chmod(f.substr(0, f.rfind('/')).c_str(), 0777); },
         " is writable by others"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string folder = dir.path() + "/Orvane/Trackwright/journal";
        const SaveJournal journal(folder);
        std::string why;
        ASSERT_TRUE(journal.BeginBatch(why)) << why;
        c.spoil(folder);
        EXPECT_FALSE(journal.BeginBatch(why));
        EXPECT_NE(std::string::npos, why.find(c.why)) << why;
    }
}

// Without $HOME the journal lies in the user's home from the password database.
TEST(SaveJournalTrust, WithoutHomeTheJournalIsInTheUsersHome) {
    testsupport::ScopedConfigHome config;
    // HOME is saved so it can be put back right after FolderFor has run without it.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("HOME");
    const std::string folder = SaveJournal::FolderFor("Orvane", "Trackwright");
    if (!home.empty())
        ::setenv("HOME", home.c_str(), 1);
    // The expected folder comes from the password database entry of the effective user.
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(std::string(user->pw_dir) + "/.local/state/Orvane/Trackwright/journal", folder);
}

} // namespace
