#pragma once
#include <QFileIconProvider>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

namespace tagger {

// The folder tree: the root item "Computer", the volumes below it and their folders. Items are
// filled when they are expanded and emptied when they are collapsed; until then each holds one
// placeholder child with empty text, so that it shows an expand button. Each item keeps its
// folder's own name, byte for byte, as path text (PathText), so that every path built from
// the items exists; its text shows that name to a person.
class CDirTreeCtrl : public QTreeWidget {
    Q_OBJECT
  public:
    // Lists the volumes, each a mount point ending in "/".
    using VolumeSource = std::function<std::vector<std::string>()>;
    // Paths longer than this are refused by SelectPath.
    static constexpr size_t MaxPathBytes = 4096;

    explicit CDirTreeCtrl(QWidget* parent = nullptr, VolumeSource volumes = {});

    void InitTree();
    QTreeWidgetItem* Root() const { return root_; }
    // The item's folder path ending in "/", as path text; empty for the root and for a
    // placeholder.
    QString GetItemPath(const QTreeWidgetItem* item) const;
    // Expands the tree along the path and selects the folder's item; false when a part of the
    // path is not found (the tree stays expanded as far as it got, the selection unchanged).
    bool SelectPath(const QString& path);

  private:
    void OnExpanded(QTreeWidgetItem* item);
    void OnCollapsed(QTreeWidgetItem* item);
    void FillVolumes();
    void FillFolder(QTreeWidgetItem* item);
    static constexpr int NameRole = Qt::UserRole;
    static QString Name(const QTreeWidgetItem* item);
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const QString& name, const QIcon& icon);
    static void AddPlaceholder(QTreeWidgetItem* item);
    static void RemoveChildren(QTreeWidgetItem* item);
    QTreeWidgetItem* FindVolume(const QStringList& parts, qsizetype& partsUsed) const;
    static QTreeWidgetItem* FindChild(QTreeWidgetItem* parent, const QString& part);
    void Expand(QTreeWidgetItem* item);

    VolumeSource volumes_;
    QTreeWidgetItem* root_ = nullptr;
    // The mount points of the root's children, in the same order.
    std::vector<std::string> driveStrings_;
    QFileIconProvider icons_;
};

} // namespace tagger
