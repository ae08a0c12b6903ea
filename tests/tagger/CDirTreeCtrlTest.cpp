/*
 * Checks the folder tree control against a temporary layout. It covers lazy listing of volumes and
 * subfolders on expansion through placeholder children, refreshing a listing when a folder is
 * expanded again, and path selection with case and slash tolerance. It also covers a path length
 * limit and unreadable folders. A last test checks that mount info is parsed into the list of
 * volumes.
 */
#include "tagger/CDirTreeCtrl.h"
#include "tagger/MountedVolumes.h"
#include "tests/support/TestSupport.h"
#include "tests/tagger/TaggerTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tagger::CDirTreeCtrl;

// A tree whose volumes are "/" and a temporary folder holding
// Music/{Rock,Jazz}, .hidden, Empty and a file.
class FolderTree : public ::testing::Test {
  protected:
    // The volume provider returns "/" and then the temporary folder with a trailing slash, so the
    // temporary folder is the root's second child.
    void SetUp() override {
        taggertest::EnsureApplication();
        for (const char* folder : {"/Music", "/Music/Rock", "/Music/Jazz", "/.hidden", "/Empty"})
            ASSERT_EQ(mkdir((dir.path() + folder).c_str(), 0755), 0);
        // A plain file, which must not appear among the listed folders.
        dir.Write("song.mp3", std::string("x"));
        tree = std::make_unique<CDirTreeCtrl>(nullptr, [this] {
            return std::vector<std::string>{"/", dir.path() + "/"};
        });
    }
    QTreeWidgetItem* Volume() const { return tree->Root()->child(1); }
    static QStringList Texts(const QTreeWidgetItem* item) {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }
    QString Path(const std::string& tail) const {
        return QString::fromStdString(dir.path() + tail);
    }

    testsupport::TempDir dir;
    std::unique_ptr<CDirTreeCtrl> tree;
};

TEST_F(FolderTree, StartsWithComputerAndAPlaceholder) {
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->Root()->text(0), "Computer");
    // One child with empty text is the placeholder that gives the item an expand button before
    // anything is listed.
    EXPECT_EQ(Texts(tree->Root()), QStringList{QString()});
    EXPECT_EQ(tree->GetItemPath(tree->Root()), QString());
    EXPECT_EQ(tree->GetItemPath(tree->Root()->child(0)), QString());
}

TEST_F(FolderTree, ExpandingListsVolumesThenSubfoldersHiddenOnesIncluded) {
    tree->Root()->setExpanded(true);
    ASSERT_EQ(tree->Root()->childCount(), 2);
    EXPECT_EQ(tree->GetItemPath(tree->Root()->child(0)), "/");
    EXPECT_EQ(tree->GetItemPath(Volume()), Path("/"));
    Volume()->setExpanded(true);
    // Names come sorted, and ".hidden" sorts first; song.mp3 is absent because only folders are
    // listed.
    EXPECT_EQ(Texts(Volume()), (QStringList{".hidden", "Empty", "Music"}));
    QTreeWidgetItem* music = Volume()->child(2);
    EXPECT_EQ(Texts(music), QStringList{QString()}) << "a placeholder until expanded";
    music->setExpanded(true);
    // child(1) is Rock because Jazz sorts before it; item paths end with a slash.
    EXPECT_EQ(tree->GetItemPath(music->child(1)), Path("/Music/Rock/"));
}

TEST_F(FolderTree, AFolderWithoutSubfoldersLosesItsExpandButton) {
    tree->Root()->setExpanded(true);
    Volume()->setExpanded(true);
    QTreeWidgetItem* empty = Volume()->child(1);
    // The placeholder is there until expansion; expanding a folder with no subfolders removes it.
    ASSERT_EQ(empty->childCount(), 1);
    empty->setExpanded(true);
    EXPECT_EQ(empty->childCount(), 0);
}

TEST_F(FolderTree, CollapseEmptiesAndReExpandShowsAFolderMadeMeanwhile) {
    tree->Root()->setExpanded(true);
    Volume()->setExpanded(true);
    QTreeWidgetItem* music = Volume()->child(2);
    music->setExpanded(true);
    EXPECT_EQ(Texts(music), (QStringList{"Jazz", "Rock"}));
    music->setExpanded(false);
    EXPECT_EQ(Texts(music), QStringList{QString()});
    ASSERT_EQ(mkdir((dir.path() + "/Music/Blues").c_str(), 0755), 0);
    music->setExpanded(true);
    EXPECT_EQ(Texts(music), (QStringList{"Blues", "Jazz", "Rock"}));
}

TEST_F(FolderTree, SelectPathIgnoresAsciiCaseAndReportsTheSelection) {
    QSignalSpy selections(tree.get(), &QTreeWidget::itemSelectionChanged);
    // The uppercase names and the doubled slash are both accepted, and the tree expands down to
    // the match.
    ASSERT_TRUE(tree->SelectPath(Path("/MUSIC//rock")));
    EXPECT_EQ(tree->GetItemPath(tree->currentItem()), Path("/Music/Rock/"));
    EXPECT_GE(selections.count(), 1);
    // An empty path selects the root.
    ASSERT_TRUE(tree->SelectPath(QString()));
    EXPECT_EQ(tree->currentItem(), tree->Root());
}

TEST_F(FolderTree, AMissingPartLeavesTheSelectionAndTheTreeExpandedAsFarAsItGot) {
    ASSERT_TRUE(tree->SelectPath(Path("/Empty/")));
    QTreeWidgetItem* selected = tree->currentItem();
    // Pop does not exist; Music was expanded while looking for it and stays expanded, listing its
    // real subfolders.
    EXPECT_FALSE(tree->SelectPath(Path("/Music/Pop/")));
    EXPECT_EQ(tree->currentItem(), selected);
    QTreeWidgetItem* music = Volume()->child(2);
    EXPECT_TRUE(music->isExpanded());
    EXPECT_EQ(Texts(music), (QStringList{"Jazz", "Rock"}));
}

TEST_F(FolderTree, RefusesPathsOverTheLimit) {
    // The temporary folder prefix comes on top of MaxPathBytes characters, so the path is over the
    // limit.
    QString tooLong = Path("/") + QString(int(CDirTreeCtrl::MaxPathBytes), u'a');
    EXPECT_FALSE(tree->SelectPath(tooLong));
}

TEST_F(FolderTree, AFolderThatCannotBeReadGivesNoChildren) {
    // mkdtemp makes the folder 0700, which would stop the other user before it reached Music;
    // opening it to 0755 leaves Music as the only unreadable folder.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir.path() + "/Music").c_str(), 0700), 0);
    tree->Root()->setExpanded(true);
    Volume()->setExpanded(true);
    QTreeWidgetItem* music = Volume()->child(2);
    // Root reads every folder: the expansion runs as another user.
    ASSERT_EQ(seteuid(65534), 0);
    music->setExpanded(true);
    ASSERT_EQ(seteuid(0), 0);
    EXPECT_EQ(music->childCount(), 0);
}

TEST(MountedVolumes, RootFirstThenReadyDeviceFoldersInPathOrderOnce) {
    const char* mountInfo = "22 28 0:21 / /proc rw - proc proc rw\n"
                            "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                            "40 28 8:17 / /media/u/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
                            "41 28 8:2 / /home rw - ext4 /dev/sda2 rw\n"
                            "42 28 8:2 /x /home rw - ext4 /dev/sda2 rw\n"
                            "43 28 0:30 / /mnt/share rw - nfs server:/share rw\n"
                            "44 28 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
                            "45 28 8:3 / /mnt/gone rw - ext4 /dev/sdc1 rw\n"
                            "46 28 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
                            "broken line\n";
    auto ready = [](const std::string& mountPoint) { return mountPoint != "/mnt/gone"; };
    // /proc, the NFS share, the squashfs snapshot, /boot/efi and the not-ready /mnt/gone are all
    // left out, and the broken line is skipped. /home appears once although it is mounted twice.
    // The \040 escape becomes a space. Every result ends with a slash.
    EXPECT_EQ(tagger::MountedVolumes::FromMountInfo(mountInfo, ready),
              (std::vector<std::string>{"/", "/home/", "/media/u/USB Stick/"}));
}

} // namespace
