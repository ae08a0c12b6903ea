#include "platform/Registry.h"

#include "platform/AtomicTextFile.h"
#include "platform/Profile.h"
#include "platform/RegistryHive.h"

#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace platform {
namespace Registry {
namespace {

const char* HiveTitle(Hive hive) {
    return hive == Hive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_CLASSES_ROOT";
}

// The model of the hive whose transaction runs on this thread, if any. The component's own
// registration runs inside a host's transaction this way (one shared library, one such slot).
thread_local RegistryHive* OpenTransaction[2] = {};

RegistryHive*& OpenModel(Hive hive) {
    return OpenTransaction[hive == Hive::CurrentUser ? 0 : 1];
}

// A parsed hive, kept while its file stays the same. A change replaces the file (a new inode),
// and an edit by hand changes its size or modification time.
struct ParsedHive {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    std::shared_ptr<const RegistryHive> model;

    bool Matches(const std::string& file, const struct stat& info) const {
        return model && path == file && device == info.st_dev && inode == info.st_ino &&
               size == info.st_size && modified.tv_sec == info.st_mtim.tv_sec &&
               modified.tv_nsec == info.st_mtim.tv_nsec;
    }
};

std::mutex parsedMutex;
ParsedHive parsedHives[2];

ParsedHive& ParsedSlot(Hive hive) {
    return parsedHives[hive == Hive::CurrentUser ? 0 : 1];
}

// Reading a value used to parse the whole hive again: with a large hive every folder of a walk
// took seconds. The stat comes before the read, so a hive replaced in between is parsed again
// at the next read, never kept under the newer stamp.
std::shared_ptr<const RegistryHive> Load(Hive hive) {
    // The open transaction's model lives while it runs: it is lent, not owned.
    if (const RegistryHive* open = OpenModel(hive))
        return std::shared_ptr<const RegistryHive>(std::shared_ptr<const RegistryHive>(), open);
    const std::string path = HiveFilePath(hive);
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    std::lock_guard lock(parsedMutex);
    ParsedHive& parsed = ParsedSlot(hive);
    if (exists && parsed.Matches(path, info))
        return parsed.model;
    std::optional<std::string> text = AtomicTextFile::Read(path);
    auto model =
        std::make_shared<const RegistryHive>(text ? RegistryHive::Parse(*text) : RegistryHive());
    if (exists)
        parsed = {path, info.st_dev, info.st_ino, info.st_size, info.st_mtim, model};
    else
        parsed = {};
    return model;
}

void ForgetParsed(Hive hive) {
    std::lock_guard lock(parsedMutex);
    ParsedSlot(hive) = {};
}

// A change inside a transaction of this thread joins it: it works on a copy of the open model
// and hands it back only when it succeeds, and the hive file is written once, at the end.
template <typename Operation> bool ChangeOpenModel(RegistryHive& open, Operation operation) {
    RegistryHive copy = open;
    if (!operation(copy))
        return false;
    open = std::move(copy);
    return true;
}

// Marks the model as the open transaction of its hive on this thread while it lives.
class OpenTransactionScope {
  public:
    OpenTransactionScope(Hive hive, RegistryHive& model) : slot_(OpenModel(hive)) {
        slot_ = &model;
    }
    ~OpenTransactionScope() { slot_ = nullptr; }
    OpenTransactionScope(const OpenTransactionScope&) = delete;
    OpenTransactionScope& operator=(const OpenTransactionScope&) = delete;

  private:
    RegistryHive*& slot_;
};

// A locked read-modify-write of the hive file. Lines of a damaged hive that the change would
// drop are kept in a copy beside it, so a hand edit gone wrong loses nothing.
template <typename Operation> bool Change(Hive hive, Operation operation) {
    if (RegistryHive* open = OpenModel(hive))
        return ChangeOpenModel(*open, operation);
    std::string path = HiveFilePath(hive);
    bool result = false;
    bool written = AtomicTextFile::Update(
        path,
        [&](const std::string* current) -> std::optional<std::string> {
            RegistryHive model = current ? RegistryHive::Parse(*current) : RegistryHive();
            {
                OpenTransactionScope scope(hive, model);
                result = operation(model);
            }
            if (!result)
                return std::nullopt;
            if (model.DamagedLines() > 0)
                AtomicTextFile::KeepCopy(path, path + ".damaged");
            return model.ToText(HiveTitle(hive));
        },
        0600);
    // A change of this process may land within one tick of the modification time, and the
    // replaced file's inode may come back: what was parsed before is not trusted again.
    ForgetParsed(hive);
    return written && result;
}

} // namespace

std::string HiveFilePath(Hive hive) {
    return ConfigHome() + "/Orvane/registry/" +
           (hive == Hive::CurrentUser ? "current_user.reg" : "classes_root.reg");
}

std::optional<RegistryValue> GetValue(Hive hive, const std::u16string& key,
                                      const std::u16string& name) {
    const std::shared_ptr<const RegistryHive> model = Load(hive);
    const RegistryValue* value = model->Find(key, name);
    return value ? std::optional<RegistryValue>(*value) : std::nullopt;
}

bool KeyExists(Hive hive, const std::u16string& key) {
    return Load(hive)->KeyExists(key);
}

std::vector<std::u16string> SubKeys(Hive hive, const std::u16string& key) {
    return Load(hive)->SubKeys(key);
}

std::vector<std::u16string> ValueNames(Hive hive, const std::u16string& key) {
    return Load(hive)->ValueNames(key);
}

bool CreateKey(Hive hive, const std::u16string& key) {
    return Change(hive, [&](RegistryHive& model) { return model.CreateKey(key); });
}

bool SetValue(Hive hive, const std::u16string& key, const std::u16string& name,
              const RegistryValue& value) {
    return Change(hive, [&](RegistryHive& model) { return model.SetValue(key, name, value); });
}

bool DeleteValue(Hive hive, const std::u16string& key, const std::u16string& name) {
    return Change(hive, [&](RegistryHive& model) { return model.DeleteValue(key, name); });
}

bool DeleteKeyTree(Hive hive, const std::u16string& key) {
    return Change(hive, [&](RegistryHive& model) { return model.DeleteKeyTree(key); });
}

bool Transact(Hive hive, const std::function<bool(RegistryHive& model)>& changes) {
    return Change(hive, changes);
}

} // namespace Registry
} // namespace platform
