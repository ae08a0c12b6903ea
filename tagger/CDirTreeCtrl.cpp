/*
 * Builds the folder tree lazily: expanding the root lists the volumes from volumes_, expanding any
 * other item lists its subfolders from disk, and collapsing drops the children again behind a
 * fresh placeholder. driveStrings_ holds the mount points in the order of the root's children, and
 * GetItemPath starts every path from that list, then appends each item's stored name. SelectPath
 * walks a path downward and expands each item on the way, so that its children exist before the
 * next part is looked up. It matches volumes by the longest mount point and folders without regard
 * to ASCII letter case.
 */
#include "tagger/CDirTreeCtrl.h"

#include "shared-ui/WaitCursor.h"
#include "tagger/MountedVolumes.h"
#include "tagger/commands/PathText.h"

#include <QDir>
#include <QHeaderView>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace tagger {
namespace {

// Only a to z and A to Z are matched without case; every other character as it is.
QString AsciiUpper(const QString& text) {
    QString upper = text;
    for (QChar& c : upper) {
        // Example: "Musik" becomes "MUSIK", while a non-ASCII letter such as "ä" is left
        // unchanged.
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return upper;
}

// The names of the subfolders, hidden ones included, in name order; none when the folder
// cannot be read.
std::vector<std::string> SubfolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return names;
    while (const dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems report no entry type, and a link has to be followed, so stat decides
        // whether a link to a folder counts as a folder.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat status {};
            // Joining folder and name directly needs a folder ending in "/", as every path from
            // GetItemPath does.
            isFolder = stat((folder + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        if (isFolder)
            names.push_back(std::move(name));
    }
    closedir(directory);
    return names;
}

} // namespace

CDirTreeCtrl::CDirTreeCtrl(QWidget* parent, VolumeSource volumes)
    : QTreeWidget(parent),
      volumes_(volumes ? std::move(volumes) : VolumeSource(MountedVolumes::List)) {
    setObjectName(QStringLiteral("1001"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemExpanded, this, &CDirTreeCtrl::OnExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &CDirTreeCtrl::OnCollapsed);
    InitTree();
}

void CDirTreeCtrl::InitTree() {
    clear();
    driveStrings_.clear();
    root_ = new QTreeWidgetItem(this, QStringList(QStringLiteral("Computer")));
    root_->setIcon(0, icons_.icon(QFileIconProvider::Computer));
    // The placeholder gives the root an expand button, and expanding it runs FillVolumes.
    AddPlaceholder(root_);
}

void CDirTreeCtrl::AddPlaceholder(QTreeWidgetItem* item) {
    new QTreeWidgetItem(item, QStringList(QString()));
}

void CDirTreeCtrl::RemoveChildren(QTreeWidgetItem* item) {
    qDeleteAll(item->takeChildren());
}

QTreeWidgetItem* CDirTreeCtrl::AddFolderItem(QTreeWidgetItem* parent, const QString& name,
                                             const QIcon& icon) {
    // The item text is only for showing; NameRole keeps the exact name that paths are built from.
    auto* item = new QTreeWidgetItem(parent, QStringList(PathText::Shown(name)));
    item->setData(0, NameRole, name);
    item->setIcon(0, icon);
    AddPlaceholder(item);
    return item;
}

void CDirTreeCtrl::OnExpanded(QTreeWidgetItem* item) {
    sharedui::WaitCursor wait;
    if (item == root_)
        FillVolumes();
    else
        FillFolder(item);
}

void CDirTreeCtrl::OnCollapsed(QTreeWidgetItem* item) {
    // The selection may sit below the collapsed item: it moves up to the item first, as the
    // tree of the system does, so that no deleted item stays selected.
    for (QTreeWidgetItem* current = currentItem(); current; current = current->parent()) {
        if (current->parent() == item) {
            setCurrentItem(item);
            break;
        }
    }
    // Dropping the children and restoring the placeholder makes the next expansion read the disk
    // again.
    RemoveChildren(item);
    AddPlaceholder(item);
}

void CDirTreeCtrl::FillVolumes() {
    RemoveChildren(root_);
    // This is refilled together with the root's children, in the same order, because GetItemPath
    // and FindVolume find a volume's mount point by the child's index.
    driveStrings_ = volumes_();
    const QIcon icon = icons_.icon(QFileIconProvider::Drive);
    for (const std::string& mountPoint : driveStrings_) {
        // Mount points end in "/", so the last byte is dropped for the name: "/mnt/usb/" shows as
        // "/mnt/usb", and "/" stays "/".
        const QString name =
            mountPoint == "/"
                ? QStringLiteral("/")
                : PathText::FromPath(std::string_view(mountPoint).substr(0, mountPoint.size() - 1));
        AddFolderItem(root_, name, icon);
    }
}

void CDirTreeCtrl::FillFolder(QTreeWidgetItem* item) {
    const QString path = GetItemPath(item);
    RemoveChildren(item);
    // A placeholder or an unknown volume yields no path, which leaves the item without children.
    if (path.isEmpty())
        return;
    std::vector<QString> names;
    for (const std::string& name : SubfolderNames(PathText::ToPath(path)))
        names.push_back(PathText::FromPath(name));
    // Names that differ only in case are ordered by exact comparison so that the order is fixed:
    // "Abc" comes before "abc".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    const QIcon icon = icons_.icon(QFileIconProvider::Folder);
    for (const QString& name : names)
        AddFolderItem(item, name, icon);
}

QString CDirTreeCtrl::Name(const QTreeWidgetItem* item) {
    return item->data(0, NameRole).toString();
}

QString CDirTreeCtrl::GetItemPath(const QTreeWidgetItem* item) const {
    // A placeholder has no stored name, so it never yields a path.
    if (!item || Name(item).isEmpty() || item == root_)
        return QString();
    const QTreeWidgetItem* parent = item->parent();
    if (parent == root_) {
        // A volume item's path comes from driveStrings_ by position, not from its shown name.
        auto index = static_cast<size_t>(root_->indexOfChild(const_cast<QTreeWidgetItem*>(item)));
        if (index >= driveStrings_.size())
            return QString();
        return PathText::FromPath(driveStrings_[index]);
    }
    QString parentPath = GetItemPath(parent);
    if (parentPath.isEmpty())
        return QString();
    // Example: the volume "/mnt/usb/" and the folder "Music" give "/mnt/usb/Music/".
    return parentPath + Name(item) + u'/';
}

void CDirTreeCtrl::Expand(QTreeWidgetItem* item) {
    // Expanding an item that is open already does not fill it again.
    if (!item->isExpanded())
        item->setExpanded(true);
}

QTreeWidgetItem* CDirTreeCtrl::FindVolume(const QStringList& parts, qsizetype& partsUsed) const {
    // The volume whose mount point is the longest leading part of the path.
    QTreeWidgetItem* best = nullptr;
    // Starting at -1 lets "/" with zero parts win when no longer mount point matches. Example: for
    // [mnt, usb, x], "/" matches with 0 parts, then "/mnt/usb/" replaces it with 2, so partsUsed
    // is 2.
    qsizetype bestLength = -1;
    for (size_t i = 0; i < driveStrings_.size(); ++i) {
        QStringList mountParts =
            PathText::FromPath(driveStrings_[i]).split(u'/', Qt::SkipEmptyParts);
        if (mountParts.size() > parts.size() || mountParts.size() <= bestLength)
            continue;
        bool leading = std::equal(
            mountParts.begin(), mountParts.end(), parts.begin(),
            [](const QString& a, const QString& b) { return AsciiUpper(a) == AsciiUpper(b); });
        if (leading) {
            // Relies on the root's children being in driveStrings_ order, as FillVolumes leaves
            // them.
            best = root_->child(static_cast<int>(i));
            bestLength = mountParts.size();
        }
    }
    partsUsed = std::max<qsizetype>(bestLength, 0);
    return best;
}

QTreeWidgetItem* CDirTreeCtrl::FindChild(QTreeWidgetItem* parent, const QString& part) {
    const QString key = AsciiUpper(part);
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        // Skips the placeholder, whose name is empty.
        if (!Name(child).isEmpty() && AsciiUpper(Name(child)) == key)
            return child;
    }
    return nullptr;
}

bool CDirTreeCtrl::SelectPath(const QString& path) {
    // The limit counts bytes of the path as written to the file system, not characters.
    if (PathText::ToPath(path).size() > MaxPathBytes)
        return false;
    // A collapsed root gets its volumes filled first, so driveStrings_ and the root's children are
    // present before FindVolume.
    Expand(root_);
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QTreeWidgetItem* current = root_;
    // Only absolute paths are walked. An empty path selects the root, "/" selects the "/" volume
    // if there is one, and any relative path with parts fails.
    if (path.startsWith(u'/')) {
        qsizetype used = 0;
        QTreeWidgetItem* volume = FindVolume(parts, used);
        if (!volume)
            return false;
        Expand(volume);
        current = volume;
        for (qsizetype i = used; i < parts.size(); ++i) {
            QTreeWidgetItem* child = FindChild(current, parts[i]);
            if (!child)
                return false;
            // Expanding fills this folder's children so that the next part can be found among
            // them.
            Expand(child);
            current = child;
        }
    } else if (!parts.isEmpty()) {
        return false;
    }
    setCurrentItem(current);
    scrollToItem(current);
    return true;
}

} // namespace tagger
