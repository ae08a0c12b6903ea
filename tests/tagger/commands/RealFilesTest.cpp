/*
 * Runs the tag and playlist commands against real audio files on disk. Each test builds an Album
 * folder of files made by an external encoder, and skips when no encoder is available. It mirrors
 * those files as rows of a FakeTrackList, queues a scripted answer for the next dialog and runs
 * one command. It then checks file bytes, row cells, marks and the messages the CommandTest
 * fixture collected. The playlist tests also set the fixture's file-dialog answer, read back what
 * was written and, in one case, play the result in mpv. A dialog answer must be queued before the
 * command that opens that dialog.
 */
#include "platform/Profile.h"
#include "tagger/commands/PlaylistCommands.h"
#include "tagger/commands/TagCommands.h"
#include "tagger/dialogs/CFormatDlg.h"
#include "tagger/dialogs/CShowText.h"
#include "tests/tagger/commands/CommandTestSupport.h"
#include "tests/tagger/commands/EncodedFiles.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

using commandtest::AnswerNextDialog;
using commandtest::CommandTest;
using commandtest::EncodedFiles;
using commandtest::FakeTrackList;
using commandtest::MakeRow;
using commandtest::Q;
using commandtest::Read;
using tagger::CFormatDlg;
using tagger::PlaylistCommands;
using tagger::TagCommands;

namespace {

// GTEST_SKIP returns from the function it appears in, so this has to be a macro and not a helper,
// or the skip would end only the helper. The do/while(false) wrapper makes it one statement that
// takes a trailing semicolon.
#define SKIP_WITHOUT_ENCODERS()                                                                    \
    do {                                                                                           \
        std::string why;                                                                           \
        if (!EncodedFiles::Available(why))                                                         \
            GTEST_SKIP() << why;                                                                   \
    } while (false)

// Queues a reply for the next CFormatDlg: it types the format into the edit and accepts, as a user
// pressing OK would. The format is captured by value because the callback runs later, when the
// command opens the dialog.
void AnswerFormat(const QString& format) {
    AnswerNextDialog<CFormatDlg>([format](CFormatDlg& dialog) {
        dialog.FormatEdit()->setText(format);
        dialog.accept();
    });
}

// Any stat failure counts as absent, not only a missing file.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// An album folder of encoder-made files, listed as the main window lists them.
struct Album {
    // The folder path ends in "/" so file names can be appended directly, and the fake list is
    // given the same folder the command will work in.
    explicit Album(CommandTest& test, const std::string& folderName = "album") {
        folder = test.files.path() + "/" + folderName + "/";
        ::mkdir(folder.c_str(), 0755);
        list.folder = Q(folder);
    }
    // Makes the file with the encoder, tagged with the given track, title and artist and the album
    // "Disc". It then appends a row whose cells mirror those tags. The default length is the one
    // the playlist tests expect to see written back.
    void Add(const std::string& name, const std::string& track, const std::string& title,
             const std::string& artist, const std::string& length = "00:00:01.045") {
        EncodedFiles::Make(
            folder + name,
            {{"tracknumber", track}, {"title", title}, {"artist", artist}, {"album", "Disc"}});
        list.rows.push_back(MakeRow(Q(track), Q(name), Q(title), Q(artist), Q(length)));
        // Cell 4 is set to "Disc" so the row's album matches the album tag written into the file.
        list.rows.back().cells[4] = QStringLiteral("Disc");
        // The bytes are kept under the original name, so a test can later prove a rename moved the
        // file without changing it.
        bytes[name] = Read(folder + name);
    }
    std::string folder;
    FakeTrackList list;
    std::map<std::string, std::string> bytes;
};

} // namespace

// Renames two files, one with Cyrillic tags, and checks that each file moves with its bytes and
// tags unchanged. It then clears the track, title and artist cells and parses them back out of the
// new names with the same format.
TEST(RealFilesTest, RenamedFilesKeepTheirTagsAndTheirNamesParseBack) {
    SKIP_WITHOUT_ENCODERS();
    CommandTest test;
    Album album(test);
    album.Add("a.mp3", "1", "First Song", "Band");
    album.Add("b.mp3", "2", "Второй трек", "Группа");
    const std::string tagsOfA = EncodedFiles::Tags(album.folder + "a.mp3");
    // Proves the encoder really wrote the title, so the later comparison of tags after the rename
    // tests something.
    ASSERT_NE(std::string::npos, tagsOfA.find("title=First Song"));

    AnswerFormat(QStringLiteral("<#T> - <#A> - <#N>"));
    TagCommands(album.list, test.settings).FileRename();
    EXPECT_TRUE(test.Messages().empty());
    // Track "1", artist "Band" and title "First Song" fill "<#T> - <#A> - <#N>" as "1 - Band -
    // First Song", and the ".mp3" extension is kept.
    EXPECT_EQ(QStringLiteral("1 - Band - First Song.mp3"), album.list.rows[0].cells[1]);
    EXPECT_EQ(QStringLiteral("2 - Группа - Второй трек.mp3"), album.list.rows[1].cells[1]);
    EXPECT_FALSE(Exists(album.folder + "a.mp3"));
    EXPECT_EQ(album.bytes["a.mp3"], Read(album.folder + "1 - Band - First Song.mp3"));
    EXPECT_EQ(album.bytes["b.mp3"], Read(album.folder + "2 - Группа - Второй трек.mp3"));
    EXPECT_EQ(tagsOfA, EncodedFiles::Tags(album.folder + "1 - Band - First Song.mp3"));
    EXPECT_FALSE(album.list.rows[0].marked()) << "a rename leaves the mark as it was";

    // FileName->Tag with the same format reads the same fields out of the new names.
    for (auto& row : album.list.rows)
        row.cells[0] = row.cells[2] = row.cells[3] = QString();
    // A new answer is queued because each command opens its own dialog and uses up one answer.
    AnswerFormat(QStringLiteral("<#T> - <#A> - <#N>"));
    TagCommands(album.list, test.settings).FileNameToTag();
    EXPECT_EQ(QStringLiteral("1"), album.list.rows[0].cells[0]);
    EXPECT_EQ(QStringLiteral("Band"), album.list.rows[0].cells[3]);
    EXPECT_EQ(QStringLiteral("Второй трек"), album.list.rows[1].cells[2]);
    // FileNameToTag marks the rows it changes, unlike the rename above.
    EXPECT_TRUE(album.list.rows[0].marked() && album.list.rows[1].marked());
}

// Rows a and b both format to "1 Same.mp3". The first rename succeeds and the second collides, and
// the command stops there. So c is never renamed, although its name "3 Third.mp3" would be free.
// The result is one error message, b's cell keeping its old name and the progress window closed.
TEST(RealFilesTest, TwoRowsWithTheSameNewNameLoseNoFile) {
    SKIP_WITHOUT_ENCODERS();
    CommandTest test;
    Album album(test);
    album.Add("a.mp3", "1", "Same", "Band");
    album.Add("b.mp3", "1", "Same", "Other");
    album.Add("c.mp3", "3", "Third", "Band");
    AnswerFormat(QStringLiteral("<#T> <#N>"));
    TagCommands(album.list, test.settings).FileRename();

    EXPECT_EQ(album.bytes["a.mp3"], Read(album.folder + "1 Same.mp3"));
    EXPECT_EQ(album.bytes["b.mp3"], Read(album.folder + "b.mp3"));
    EXPECT_EQ(album.bytes["c.mp3"], Read(album.folder + "c.mp3"))
        << "the command ends at the failure";
    EXPECT_EQ(QStringLiteral("b.mp3"), album.list.rows[1].cells[1]);
    ASSERT_EQ(1u, test.Messages().size());
    EXPECT_EQ(Q(album.folder + "b.mp3 could not be renamed: " + album.folder +
                "1 Same.mp3 already exists.")
                  .toStdU16String(),
              test.Messages()[0].text);
    EXPECT_EQ(unsigned(platform::MB_ICONERROR), test.Messages()[0].flags);
    // The progress window is closed even when the command ends early on an error.
    EXPECT_FALSE(album.list.progressOpen);
}

// The total of a track "n/total" is no part of a name; a "/" from any other field would make a
// folder of the name and is refused, naming the field, even where such a folder exists.
TEST(RealFilesTest, ATrackWithItsTotalNamesTheFileAndASlashElsewhereIsRefused) {
    SKIP_WITHOUT_ENCODERS();
    CommandTest test;
    Album album(test);
    // "10/15" is track 10 of 15, and only "10" reaches the name, giving "10. Sea Glass.mp3".
    album.Add("a.mp3", "10/15", "Sea Glass", "Band");
    album.Add("b.mp3", "3", "AC/DC", "Band");
    // The folder "3. AC" is made so that "3. AC/DC.mp3" would be a reachable path inside it. The
    // refusal must therefore come from checking the title, not from the rename failing.
    ASSERT_EQ(0, ::mkdir((album.folder + "3. AC").c_str(), 0755));
    AnswerFormat(QStringLiteral("<#T>. <#N>"));
    TagCommands(album.list, test.settings).FileRename();
    EXPECT_EQ(album.bytes["a.mp3"], Read(album.folder + "10. Sea Glass.mp3"));
    EXPECT_EQ(QStringLiteral("10/15"), album.list.rows[0].cells[0]) << "the cell keeps its total";
    EXPECT_EQ(album.bytes["b.mp3"], Read(album.folder + "b.mp3"));
    EXPECT_FALSE(Exists(album.folder + "3. AC/DC.mp3"));
    ASSERT_EQ(1u, test.Messages().size());
    EXPECT_EQ(Q(album.folder + "b.mp3 could not be renamed: its Title holds a \"/\", which no "
                               "file name can hold.")
                  .toStdU16String(),
              test.Messages()[0].text);
}

// A name longer than a file system allows says so, instead of blaming the path.
TEST(RealFilesTest, ANameTooLongForTheFileSystemSaysSo) {
    SKIP_WITHOUT_ENCODERS();
    CommandTest test;
    Album album(test);
    // A title of 260 characters plus ".mp3" is longer than the 255-byte limit common Linux file
    // systems set on one name component, while the whole path stays short. The message must blame
    // the name, not the path.
    album.Add("a.mp3", "1", std::string(260, 'x'), "Band");
    AnswerFormat(QStringLiteral("<#N>"));
    TagCommands(album.list, test.settings).FileRename();
    EXPECT_EQ(album.bytes["a.mp3"], Read(album.folder + "a.mp3"));
    ASSERT_EQ(1u, test.Messages().size());
    EXPECT_EQ(Q(album.folder + "a.mp3 could not be renamed: the new name " + std::string(260, 'x') +
                ".mp3 is too long.")
                  .toStdU16String(),
              test.Messages()[0].text);
}

// Creates .pls, .m3u and Album.dat playlists in a sibling "lists" folder for an album folder whose
// name holds a space. It checks that the entries are relative paths and that mpv, run from the
// lists folder, opens all three tracks of each player format. The file names hold Cyrillic,
// spaces, an apostrophe and "#", and each format must carry them through unchanged.
TEST(RealFilesTest, PlaylistsPlayInARealPlayerFromTheirOwnFolder) {
    SKIP_WITHOUT_ENCODERS();
    if (testsupport::RunCommand("command -v mpv >/dev/null") != 0)
        GTEST_SKIP() << "mpv is not installed";
    CommandTest test;
    Album album(test, "Rock Songs");
    album.Add("Трек 1.mp3", "1", "Первый", "Группа");
    // An empty length is written as 0 seconds, and "00:00:01.045" as 1, as the exact m3u text
    // checked at the end shows.
    album.Add("two words.mp3", "2", "Second", "Band", "");
    album.Add("it's #3.mp3", "3", "", "Band");
    ASSERT_EQ(0, ::mkdir((test.files.path() + "/lists").c_str(), 0755));
    // The album info feeds the Album Info section of Album.dat, from which Artist and Year are
    // read back below.
    album.list.album = {u"Группа", u"Disc", u"2001", u"Rock"};
    for (const char* name : {"list.pls", "list.m3u", "Album.dat"}) {
        SCOPED_TRACE(name);
        const std::string playlist = test.files.path() + "/lists/" + name;
        // fileAnswer is what the fake save dialog returns, so it picks the playlist's path and,
        // through the extension, its type.
        test.fileAnswer = Q(playlist).toStdU16String();
        PlaylistCommands(album.list, test.settings).CreatePlaylist();
        ASSERT_TRUE(test.Messages().empty());
        const std::string text = Read(playlist);
        // Entries are written relative to the playlist's own folder, which is why mpv is run after
        // a cd into that folder.
        EXPECT_NE(std::string::npos, text.find("../Rock Songs/Трек 1.mp3")) << text;
        if (std::string(name) == "Album.dat") {
            auto entry = [&](const char16_t* key) {
                return platform::GetPrivateProfileString(u"Album Info", key, u"?", playlist);
            };
            EXPECT_EQ(u"Группа", entry(u"Artist"));
            EXPECT_EQ(u"2001", entry(u"Year"));
            // Each Album.dat entry is keyed by its track number and holds "path, title, length";
            // the third track's empty title leaves an empty field between the commas.
            EXPECT_EQ(u"../Rock Songs/Трек 1.mp3, Первый, 00:00:01.045", entry(u"1"));
            EXPECT_EQ(u"../Rock Songs/it's #3.mp3, , 00:00:01.045", entry(u"3"));
            // Album.dat is no playlist a player reads, so the mpv step is skipped for it.
            continue;
        }
        std::string output;
        // --no-config keeps the user's mpv settings from changing the output, and --ao=null with
        // --length=0.1 opens each entry without sound and moves on quickly.
        int status = testsupport::RunCommand(
            "cd " + EncodedFiles::Quote(test.files.path() + "/lists") +
                " && mpv --no-config --no-video --ao=null --length=0.1 " + name + " 2>&1",
            &output);
        EXPECT_EQ(0, status) << output;
        size_t played = 0;
        // Counts the "(+) Audio" lines mpv prints for each selected audio track; three means every
        // entry was found and opened.
        for (size_t at = output.find("(+) Audio"); at != std::string::npos;
             at = output.find("(+) Audio", at + 1))
            ++played;
        EXPECT_EQ(3u, played) << output;
        EXPECT_EQ(std::string::npos, output.find("Failed")) << output;
    }
    // Each entry line is "#EXTINF:seconds,title" followed by the relative path. Here 1 comes from
    // "00:00:01.045", 0 from the empty length, and the third title is empty.
    EXPECT_EQ("#EXTM3U\n#EXTINF:1,Первый\n../Rock Songs/Трек 1.mp3\n#EXTINF:0,Second\n"
              "../Rock Songs/two words.mp3\n#EXTINF:1,\n../Rock Songs/it's #3.mp3\n",
              Read(test.files.path() + "/lists/list.m3u"));
    // The last playlist created was Album.dat, and its base name "Album" is what the setting
    // keeps.
    EXPECT_EQ(u"Album", test.settings.GetProfileString(u"Settings", u"Last Playlist", u"?"));
}

// CreatePlaylist asks "Use all files in selected folder?" unless every row is selected. No with
// nothing selected gives an empty playlist. Yes with one row selected writes both rows. With both
// rows selected there is no question, but the unknown ".txt" type writes nothing and shows an
// error.
TEST(RealFilesTest, CreatePlaylistAsksAndChecksItsFile) {
    struct Case {
        const char* name;
        int answer;
        std::vector<bool> selection;
        const char* text; // nullptr: no file is written
        const char16_t* message;
    };
    const Case cases[] = {
        // No row selected and No: an empty playlist.
        {"Empty.pls",
         platform::IDNO,
         {false, false},
         "[playlist]\nNumberOfEntries=0\nVersion=2\n",
         nullptr},
        {"All.pls",
         platform::IDYES,
         {false, true},
         "[playlist]\nFile1=a.mp3\nTitle1=A\nFile2=b.mp3\nTitle2=B\nNumberOfEntries=2\nVersion=2\n",
         nullptr},
        {"Album.txt",
         platform::IDNO,
         {true, true},
         nullptr,
         u"Cannot determinate type of the playlist!\n\nPlease try again to define file name..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor argument is the button the fake message box returns for the question.
        CommandTest test(c.answer);
        FakeTrackList list;
        list.folder = Q(test.files.path() + "/");
        list.rows = {MakeRow("1", "a.mp3", "A", {}, {}, c.selection[0]),
                     MakeRow("2", "b.mp3", "B", {}, {}, c.selection[1])};
        const std::string path = test.files.path() + "/" + c.name;
        test.fileAnswer = Q(path).toStdU16String();
        PlaylistCommands(list, test.settings).CreatePlaylist();

        // The question is asked when the selection is mixed or empty: {false,false} and
        // {false,true} are asked, {true,true} is not.
        const bool asked = c.selection[0] != c.selection[1] || !c.selection[0];
        // The error message of the ".txt" case is subtracted, so only the question is counted.
        ASSERT_EQ(asked ? 1u : 0u, test.Messages().size() - (c.message ? 1 : 0));
        if (asked) {
            EXPECT_EQ(u"Use all files in selected folder?", test.Messages()[0].text);
            EXPECT_EQ(u"Create Playlist", test.Messages()[0].caption);
        }
        ASSERT_EQ(1u, test.fileQuestions.size());
        const platform::FileDialogRequest& request = test.fileQuestions[0];
        EXPECT_TRUE(request.save && request.confirmOverwrite);
        // The suggested name is the folder plus "Album" with no extension, and the default
        // extension is empty, so the type can only come from the name typed.
        EXPECT_EQ(Q(test.files.path() + "/Album").toStdU16String(), request.initialName);
        EXPECT_EQ(u"", request.defaultExtension);
        EXPECT_EQ(std::u16string(PlaylistCommands::SaveFilter), request.filter);
        // The base name is stored even when nothing is written: completeBaseName of "Album.txt" is
        // "Album".
        EXPECT_EQ(QFileInfo(Q(path)).completeBaseName().toStdU16String(),
                  test.settings.GetProfileString(u"Settings", u"Last Playlist", u"?"));
        if (c.text) {
            EXPECT_EQ(c.text, Read(path));
        } else {
            EXPECT_FALSE(Exists(path));
        }
        if (c.message) {
            EXPECT_EQ(std::u16string(c.message), test.Messages().back().text);
        }
    }
}

TEST(RealFilesTest, APlaylistThatCannotBeWrittenSaysWhy) {
    CommandTest test;
    FakeTrackList list;
    list.folder = Q(test.files.path() + "/");
    list.rows = {MakeRow("1", "a.mp3", "A")};
    const std::string old = test.files.Write("list.pls", std::string("[playlist]\nold\n"));
    if (testsupport::RunCommand("chattr +i " + EncodedFiles::Quote(test.files.path()) +
                                " 2>/dev/null") != 0)
        GTEST_SKIP() << "chattr +i is not available on this file system";
    for (const char* name : {"list.pls", "list.m3u"}) {
        test.fileAnswer = Q(test.files.path() + "/" + name).toStdU16String();
        PlaylistCommands(list, test.settings).CreatePlaylist();
    }
    // The flag is removed again so the temporary folder and its file can be deleted afterwards.
    testsupport::RunCommand("chattr -i " + EncodedFiles::Quote(test.files.path()));
    ASSERT_EQ(2u, test.Messages().size());
    EXPECT_EQ(Q("Access to " + old + " was denied.").toStdU16String(), test.Messages()[0].text);
    EXPECT_EQ(u"Cannot create file!\r\n", test.Messages()[1].text);
    EXPECT_EQ(u"Error!", test.Messages()[1].caption);
    EXPECT_EQ("[playlist]\nold\n", Read(old)) << "the old playlist stays whole";
}

TEST(RealFilesTest, ShowPlaylistWritesTheTextBackOnlyWhenItChanged) {
    CommandTest test;
    FakeTrackList list;
    list.folder = Q(test.files.path() + "/");
    const std::string path =
        test.files.Write("list.m3u", std::string("#EXTM3U\r\n#EXTINF:5,Трек\r\na.mp3\r\n"));
    test.fileAnswer = Q(path).toStdU16String();

    struct stat before {};
    ASSERT_EQ(0, ::stat(path.c_str(), &before));
    QString shown;
    AnswerNextDialog<tagger::CShowText>([&](tagger::CShowText& window) {
        shown = window.Edit()->toPlainText();
        window.reject();
    });
    PlaylistCommands(list, test.settings).ShowPlaylist();
    EXPECT_EQ(QStringLiteral("#EXTM3U\n#EXTINF:5,Трек\na.mp3\n"), shown);
    struct stat after {};
    ASSERT_EQ(0, ::stat(path.c_str(), &after));
    // The same inode after the window closes shows the file was not replaced when its text did not
    // change.
    EXPECT_EQ(before.st_ino, after.st_ino) << "an unchanged text is not written";
    ASSERT_EQ(1u, test.fileQuestions.size());
    EXPECT_FALSE(test.fileQuestions[0].save);
    EXPECT_TRUE(test.fileQuestions[0].fileMustExist);
    EXPECT_EQ(list.folder.toStdU16String(), test.fileQuestions[0].initialFolder);
    EXPECT_EQ(std::u16string(PlaylistCommands::OpenFilter), test.fileQuestions[0].filter);

    AnswerNextDialog<tagger::CShowText>([](tagger::CShowText& window) {
        window.Edit()->moveCursor(QTextCursor::End);
        // The shown text ends in "\n", so typing at the end appends "b.mp3" as a new line with no
        // newline after it.
        QTest::keyClicks(window.Edit(), "b.mp3");
        window.reject();
    });
    PlaylistCommands(list, test.settings).ShowPlaylist();
    // Although the window was rejected, the changed text is written, with its line ends turned
    // back into CRLF: "a.mp3\r\nb.mp3".
    EXPECT_EQ("#EXTM3U\r\n#EXTINF:5,Трек\r\na.mp3\r\nb.mp3", Read(path));

    // With no answer, the fake open dialog acts as cancelled.
    test.fileAnswer.reset();
    PlaylistCommands(list, test.settings).ShowPlaylist(); // cancelled: nothing to do
    EXPECT_TRUE(test.Messages().empty());
}
