/*
 * Runs the tag commands on the selected rows. Each command does nothing on an empty selection or a
 * cancelled dialog. Otherwise it walks the rows in selection order under a progress window whose
 * position counts finished rows. FileNameToTag and FileRename share FieldColumns to move values
 * between the name format's fields and the grid's columns. Renaming stops at the first row that
 * fails and shows its message; the other commands change cells and mark the changed rows.
 */
#include "tagger/commands/TagCommands.h"

#include "platform/FileErrorMessage.h"
#include "platform/MessageBox.h"
#include "platform/RenameFile.h"
#include "tagger/FileListColumns.h"
#include "tagger/commands/PathText.h"
#include "tagger/dialogs/CFormatDlg.h"
#include "tagger/dialogs/CRenumTracksDlg.h"
#include "tagger/dialogs/CTagCorrectionsDlg.h"
#include "tagger/dialogs/ProgramCaption.h"
#include "tagger/naming/Capitalise.h"
#include "tagger/naming/NameFormat.h"
#include "tagger/naming/ReplaceAll.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace tagger {
namespace {

using Columns = FileListColumns;

// The fields of a name format and their columns, in the order FileName->Tag sets them.
struct FieldColumn {
    // A pointer to member lets one loop read or set each field of any NameFields object.
    std::u16string NameFields::*field;
    Columns::Index column;
};
constexpr FieldColumn FieldColumns[] = {
    {&NameFields::Title, Columns::Title},     {&NameFields::Artist, Columns::Artist},
    {&NameFields::Album, Columns::Album},     {&NameFields::Track, Columns::Track},
    {&NameFields::Year, Columns::Year},       {&NameFields::Genre, Columns::Genre},
    {&NameFields::Comment, Columns::Comment},
};

QString Shown(const std::string& path) {
    return PathText::Shown(path);
}

// Example: "/m/a.mp3" with "/m/b.mp3 already exists." gives "/m/a.mp3 could not be renamed:
// /m/b.mp3 already exists."
std::u16string CannotRename(const std::string& oldPath, const QString& why) {
    return (Shown(oldPath) + QStringLiteral(" could not be renamed: ") + why).toStdU16String();
}

std::u16string RenameError(int error, const std::string& oldPath, const std::string& newPath) {
    // EEXIST comes from renaming without replacing; for ENAMETOOLONG the message names only the
    // last step of the new path, so "/m/x.mp3" gives "x.mp3".
    if (error == EEXIST)
        return CannotRename(oldPath, Shown(newPath) + QStringLiteral(" already exists."));
    if (error == ENAMETOOLONG)
        return CannotRename(oldPath, QStringLiteral("the new name %1 is too long.")
                                         .arg(Shown(newPath.substr(newPath.rfind('/') + 1))));
    // The old file is there, so what is missing is the new name's folder.
    if (error == ENOENT && QFileInfo::exists(PathText::FromPath(oldPath)))
        error = ENOTDIR;
    return platform::FileErrorMessage(error, Shown(oldPath).toStdU16String());
}

} // namespace

void TagCommands::FileNameToTag() {
    std::vector<int> rows = list_.SelectedRows();
    if (rows.empty())
        return;
    CFormatDlg dialog(CFormatDlg::Mode::FileNameToTag, settings_, list_.Window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::unique_ptr<CommandProgress> progress = list_.StartProgress(static_cast<int>(rows.size()));
    int done = 0;
    for (int row : rows) {
        QString name = list_.Cell(row, Columns::FileName);
        progress->SetLabel(name);
        // Four characters are dropped whatever they are; the comment names the extension they are
        // taken to be.
        name.chop(4); // ".mp3"
        // A name that does not match the format leaves the row unchanged, but the row still counts
        // toward the progress.
        if (dialog.ParseFileName(name.toStdU16String())) {
            for (const FieldColumn& field : FieldColumns) {
                const std::u16string& value = dialog.Fields.*field.field;
                // An empty parsed field keeps the cell's text, so a format without that field
                // never clears it; the row is marked each time one of its fields is set.
                if (value.empty())
                    continue;
                list_.SetCell(row, field.column, QString::fromStdU16String(value));
                list_.MarkModified(row);
            }
        }
        progress->SetPosition(++done);
    }
}

void TagCommands::FileRename() {
    std::vector<int> rows = list_.SelectedRows();
    if (rows.empty())
        return;
    CFormatDlg dialog(CFormatDlg::Mode::Rename, settings_, list_.Window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const NameFormat format(dialog.Format.toStdU16String());
    std::unique_ptr<CommandProgress> progress = list_.StartProgress(static_cast<int>(rows.size()));
    int done = 0;
    for (int row : rows) {
        NameFields fields;
        for (const FieldColumn& field : FieldColumns)
            fields.*field.field = list_.Cell(row, field.column).toStdU16String();
        // The row's cells go through ForFileName before the dialog builds the name from them; the
        // progress label shows the title, not the old file name.
        dialog.Fields = NameFormat::ForFileName(fields);
        progress->SetLabel(list_.Cell(row, Columns::Title));
        std::optional<std::u16string> error;
        // A field holding "/" is refused before any name is built, and the message names that
        // field; otherwise the built name gets ".mp3" and goes to RenameRow.
        if (const std::u16string field = format.FieldHoldingSlash(dialog.Fields); !field.empty())
            error =
                CannotRename(list_.FilePath(row),
                             QStringLiteral("its %1 holds a \"/\", which no file name can hold.")
                                 .arg(QString::fromStdU16String(field)));
        else
            error = RenameRow(row, QString::fromStdU16String(dialog.BuildFileName()) +
                                       QStringLiteral(".mp3"));
        if (error) {
            // The first failure ends the loop: rows before it stay renamed and later rows are not
            // tried, and the progress window closes before the message.
            progress.reset();
            platform::ShowMessage(*error, ProgramCaption, platform::MB_ICONERROR);
            return;
        }
        progress->SetPosition(++done);
    }
}

std::optional<std::u16string> TagCommands::RenameRow(int row, const QString& newName) {
    const std::string oldPath = list_.FilePath(row);
    // A name is one step of a path: text that would lead into another folder is refused.
    if (newName.contains(u'/'))
        return CannotRename(oldPath, QStringLiteral("the new name %1 holds a \"/\".").arg(newName));
    // The new name replaces only the last step of the old path, so "/m/old.mp3" with "new.mp3"
    // gives "/m/new.mp3"; an old path with no slash gives just the new name.
    const std::string newPath =
        oldPath.substr(0, oldPath.rfind('/') + 1) + PathText::ToPath(newName);
    // An unchanged name skips the file system but still stores the path.
    if (newPath != oldPath)
        if (int error = platform::RenameWithoutReplacing(oldPath, newPath))
            return RenameError(error, oldPath, newPath);
    // The row's path changes only after a successful rename, so after a failure the list still
    // points at the file that exists.
    list_.SetFilePath(row, newPath);
    return std::nullopt;
}

void TagCommands::RenumberTracks() {
    std::vector<int> rows = list_.SelectedRows();
    if (rows.empty())
        return;
    CRenumTracksDlg dialog(settings_, list_.Window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::unique_ptr<CommandProgress> progress = list_.StartProgress(static_cast<int>(rows.size()));
    // Numbers count up from Start in selection order: Start 1 with three rows gives 1, 2 and 3,
    // each formatted by TrackText with Digits.
    uint64_t number = dialog.Start;
    int done = 0;
    for (int row : rows) {
        progress->SetLabel(list_.Cell(row, Columns::Title));
        list_.SetCell(
            row, Columns::Track,
            QString::fromStdU16String(CRenumTracksDlg::TrackText(number++, dialog.Digits)));
        list_.MarkModified(row);
        progress->SetPosition(++done);
    }
}

void TagCommands::TagCorrections() {
    std::vector<int> rows = list_.SelectedRows();
    if (rows.empty())
        return;
    CTagCorrectionsDlg dialog(settings_, list_.Window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::u16string find = dialog.Find.toStdU16String();
    const std::u16string replace = dialog.Replace.toStdU16String();
    // Only Title, Artist, Album and Comment can be changed, in that order; Year, Genre and Track
    // are never touched.
    const std::pair<bool, Columns::Index> fields[] = {
        {dialog.UseTitle, Columns::Title},
        {dialog.UseArtist, Columns::Artist},
        {dialog.UseAlbum, Columns::Album},
        {dialog.UseComment, Columns::Comment},
    };
    std::unique_ptr<CommandProgress> progress = list_.StartProgress(static_cast<int>(rows.size()));
    int done = 0;
    for (int row : rows) {
        // changed is shared by all fields of a row: one replacement anywhere marks the row, and
        // the flag is passed to Capitalise for each later field.
        bool changed = false;
        progress->SetLabel(list_.Cell(row, Columns::Title));
        for (const auto& [use, column] : fields) {
            if (!use)
                continue;
            std::u16string text = list_.Cell(row, column).toStdU16String();
            // An empty title is left alone; the other fields are processed even when empty.
            if (column == Columns::Title && text.empty())
                continue;
            if (ReplaceAll(text, find, replace) > 0)
                changed = true;
            if (dialog.Captioned)
                text = Capitalise(text, changed);
            // Each field in use is written back even when its text did not change; only changed
            // decides whether the row is marked.
            list_.SetCell(row, column, QString::fromStdU16String(text));
        }
        if (changed)
            list_.MarkModified(row);
        progress->SetPosition(++done);
    }
}

} // namespace tagger
