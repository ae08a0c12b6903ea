/*
 * Implements the playlist commands over a TrackList and a profile. CreatePlaylist may first widen
 * the selection to all rows. It then asks for a file name, remembers its base name, picks the type
 * from the name, gathers one entry per selected row under a progress window and writes the file in
 * one call. Afterwards it reports an error or the notes. ShowPlaylist asks for an existing file,
 * reads it and shows it in CShowText, writing it back only when the text was edited.
 */
#include "tagger/commands/PlaylistCommands.h"

#include "platform/FileDialog.h"
#include "platform/FileErrorMessage.h"
#include "platform/MessageBox.h"
#include "shared-ui/WaitCursor.h"
#include "tagger/FileListColumns.h"
#include "tagger/SelectionMerge.h"
#include "tagger/commands/PathText.h"
#include "tagger/dialogs/CShowText.h"
#include "tagger/dialogs/ProgramCaption.h"
#include "tagger/naming/RelativePath.h"
#include "tagger/playlists/PlaylistFile.h"
#include "tagger/playlists/PlaylistText.h"

#include <QFileInfo>

#include <cerrno>

namespace tagger {
namespace {

using Columns = FileListColumns;

// Holds the base name of the last playlist created under the Settings section; its default is
// "Album".
constexpr char16_t LastPlaylistKey[] = u"Last Playlist";

// A file dialog knows names only as a person reads them: a playlist chosen in the listed
// folder gets the folder's exact bytes back.
QString InListedFolder(const QString& chosen, const QString& folder) {
    // Example: a folder whose bytes are not valid UTF-8 is shown with U+FFFD. A chosen name that
    // starts with that shown text, followed by only a file name, gets the folder's own text put
    // back in front of the file name. If the shown and real folder are equal, or the choice lies
    // elsewhere or in a subfolder, the choice is returned unchanged.
    const QString shown = PathText::Shown(folder);
    if (shown != folder && chosen.startsWith(shown) && !chosen.mid(shown.size()).contains(u'/'))
        return folder + chosen.mid(shown.size());
    return chosen;
}

struct Message {
    std::u16string text;
    // Points to a caption that outlives the message: either a string literal or ProgramCaption.
    const char16_t* caption;
};

// An M3U that cannot be created says so; any other failure names its cause and the file.
Message WriteError(PlaylistText::Type type, int error, const QString& path) {
    // For an extended M3U, only these space and device errors get the detailed message, and every
    // other error gives the short one; PLS and album data files always get the detailed message.
    bool noSpace = error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
    if (type == PlaylistText::Type::ExtendedM3u && !noSpace)
        return {u"Cannot create file!\r\n", u"Error!"};
    return {platform::FileErrorMessage(error, PathText::Shown(path).toStdU16String()),
            ProgramCaption};
}

} // namespace

std::optional<std::u16string> PlaylistCommands::AskPlaylistPath() {
    platform::FileDialogRequest request;
    request.save = true;
    // The suggested name is the listed folder as shown, followed by the last playlist name
    // ("Album" at first). No default extension is given, so the name typed or picked decides the
    // type later.
    request.initialName = (PathText::Shown(list_.CurrentFolder()) +
                           QString::fromStdU16String(
                               settings_.GetProfileString(u"Settings", LastPlaylistKey, u"Album")))
                              .toStdU16String();
    request.defaultExtension = u"";
    request.filter = SaveFilter;
    request.confirmOverwrite = true;
    std::optional<std::u16string> chosen = platform::AskFileName(request);
    if (!chosen)
        return std::nullopt;
    // The dialog returns a name as a person reads it, so it is mapped back to the folder's real
    // text before it becomes a path.
    return InListedFolder(QString::fromStdU16String(*chosen), list_.CurrentFolder())
        .toStdU16String();
}

std::vector<PlaylistEntry> PlaylistCommands::Entries(const QString& playlistPath,
                                                     CommandProgress& progress, bool albumData) {
    // The folder keeps its trailing slash: "/m/a/list.pls" gives "/m/a/", and a path with no slash
    // gives an empty folder.
    const std::u16string folder =
        playlistPath.left(playlistPath.lastIndexOf(u'/') + 1).toStdU16String();
    std::vector<PlaylistEntry> entries;
    for (int row : list_.SelectedRows()) {
        auto cell = [&](int column) { return list_.Cell(row, column).toStdU16String(); };
        // The file path is turned into text in the same form as the folder, so RelativePath
        // compares like strings.
        const std::u16string file = PathText::FromPath(list_.FilePath(row)).toStdU16String();
        entries.push_back({RelativePath(folder, file), cell(Columns::Track), cell(Columns::Title),
                           cell(Columns::Artist), cell(Columns::Length)});
        // Only album data files show each title in the progress label; the position moves for
        // every type, counting from 1.
        if (albumData)
            progress.SetLabel(list_.Cell(row, Columns::Title));
        progress.SetPosition(static_cast<int>(entries.size()));
    }
    return entries;
}

void PlaylistCommands::CreatePlaylist() {
    // count sets the progress range and must match the rows that Entries walks, so it is updated
    // when all rows get selected.
    int count = static_cast<int>(list_.SelectedRows().size());
    // The question is asked only when rows exist and not all of them are selected; an empty list
    // or a full selection goes straight to the file dialog.
    if (list_.RowCount() > 0 && count != list_.RowCount() &&
        platform::ShowMessage(u"Use all files in selected folder?", u"Create Playlist",
                              platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
        list_.SelectAllRows();
        count = list_.RowCount();
    }
    std::optional<std::u16string> chosen = AskPlaylistPath();
    if (!chosen)
        return;
    const QString path = QString::fromStdU16String(*chosen);
    // The base name is stored before the type check, so even a name whose type is refused is
    // offered next time. completeBaseName drops only the last extension, for example "Album.dat"
    // gives "Album".
    settings_.WriteProfileString(u"Settings", LastPlaylistKey,
                                 QFileInfo(path).completeBaseName().toStdU16String());
    std::optional<PlaylistText::Type> type = PlaylistText::TypeOf(*chosen);
    if (!type) {
        platform::ShowMessage(
            u"Cannot determinate type of the playlist!\n\nPlease try again to define file name...",
            u"Error!", platform::MB_ICONEXCLAMATION);
        return;
    }
    sharedui::WaitCursor wait;
    AlbumInfo album = list_.AlbumFields();
    // Compares the merged Artist text with the mixed-artist word of SelectionMerge to set the
    // flag.
    album.variousArtists = album.artist == SelectionMerge::VariousArtists;
    std::unique_ptr<CommandProgress> progress = list_.StartProgress(count);
    std::vector<PlaylistEntry> entries =
        Entries(path, *progress, *type == PlaylistText::Type::AlbumData);
    std::vector<std::u16string> notes;
    int error = PlaylistFile::WriteBytes(PathText::ToPath(path),
                                         PlaylistText::Of(*type, album, entries, &notes));
    // Dropped here so that no message box appears while the progress window is still up.
    progress.reset();
    if (error) {
        Message message = WriteError(*type, error, path);
        platform::ShowMessage(message.text, message.caption, platform::MB_ICONERROR);
        return;
    }
    // What the file could not hold is told, once, after it was written.
    if (!notes.empty()) {
        std::u16string text = u"The playlist was written, but:";
        for (const std::u16string& note : notes)
            text += u"\n" + note;
        platform::ShowMessage(text, ProgramCaption, platform::MB_ICONEXCLAMATION);
    }
}

void PlaylistCommands::ShowPlaylist() {
    platform::FileDialogRequest request;
    request.initialFolder = PathText::Shown(list_.CurrentFolder()).toStdU16String();
    request.defaultExtension = u"";
    request.filter = OpenFilter;
    request.fileMustExist = true;
    std::optional<std::u16string> chosen = platform::AskFileName(request);
    if (!chosen)
        return;
    // The chosen name is mapped back to the listed folder's text before conversion, so a folder
    // whose bytes are not valid UTF-8 is opened by its real bytes.
    const std::string path =
        PathText::ToPath(InListedFolder(QString::fromStdU16String(*chosen), list_.CurrentFolder()));
    std::optional<PlaylistFile::Content> content = PlaylistFile::Read(path);
    // When the file cannot be read, this method ends without a message of its own.
    if (!content)
        return;
    CShowText window(settings_, list_.Window());
    window.SetText(QString::fromStdU16String(content->text));
    window.exec();
    std::u16string edited = window.Text.toStdU16String();
    // Nothing is written when the window reports no change or the text equals what was read, so
    // closing without edits leaves the file untouched.
    if (!window.Changed || edited == content->text)
        return;
    // Only the text is replaced; the rest of the content read earlier goes back as it was.
    content->text = edited;
    // The user's edit is not dropped in silence.
    if (int error = PlaylistFile::Write(path, *content))
        platform::ShowMessage(platform::FileErrorMessage(error, *chosen), ProgramCaption,
                              platform::MB_ICONERROR);
}

} // namespace tagger
