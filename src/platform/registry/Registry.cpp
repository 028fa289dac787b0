/*
 * Keeps settings and registry values as text in INI files, unless another store has been
 * installed. GetSetting and SaveSetting go through Store(), which picks the installed store or the
 * INI store. The INI store turns an application or a root into a file path, and a section or key
 * path plus a name into one QSettings key. It opens the file anew for each call, so the installed
 * pointer is the only state kept here.
 */
#include "platform/registry/Registry.h"

#include <QSettings>
#include <QString>

#include <atomic>

#include "platform/files/PathUtil.h"

namespace mvr::registry {
namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Key paths use "\" as the registry does; QSettings groups use "/".
QString GroupKey(const std::string& group, const std::string& key) {
    // Slashes at either end would leave empty group names: "\Software\VST\" with the name "Path"
    // becomes "Software/VST/Path".
    std::string g = fs::ToNative(group);
    while (!g.empty() && g.front() == '/') g.erase(g.begin());
    while (!g.empty() && g.back() == '/') g.pop_back();
    std::string k = key;
    // A separator inside the name itself would open a further group, so "a/b" is kept as "a_b".
    for (char& c : k) {
        if (c == '/' || c == '\\') c = '_';
    }
    return Q(g.empty() ? k : g + "/" + k);
}

class IniStore final : public SettingsStore {
public:
    std::optional<std::string> Get(const std::string& app, const std::string& section,
                                   const std::string& key) override {
        return Read(SettingsFilePath(app), section, key);
    }
    bool Save(const std::string& app, const std::string& section, const std::string& key,
              const std::string& value) override {
        return Write(SettingsFilePath(app), section, key, value);
    }
    std::optional<std::string> ReadValue(Root root, const std::string& keyPath,
                                         const std::string& valueName) override {
        return Read(RegistryFilePath(root), keyPath, valueName);
    }
    bool WriteValue(Root root, const std::string& keyPath, const std::string& valueName,
                    const std::string& value) override {
        return Write(RegistryFilePath(root), keyPath, valueName, value);
    }

private:
    // A value as text; one that QSettings split at commas comes back as a list,
    // joined again.
    static std::optional<QString> Text(const QVariant& v) {
        // An invalid variant means the key is absent, which differs from an empty text.
        if (!v.isValid()) return std::nullopt;
        // An unquoted a,b in the file comes back as "a, b", with one blank after each comma.
        if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QStringLiteral(", "));
        return v.toString();
    }

    static std::optional<std::string> Read(const std::string& file, const std::string& group,
                                           const std::string& key) {
        // A removed file has no values, even if Qt still holds its contents in memory.
        if (!fs::IsFile(file)) return std::nullopt;
        QSettings settings(Q(file), QSettings::IniFormat);
        const std::optional<QString> v = Text(settings.value(GroupKey(group, key)));
        if (!v) return std::nullopt;
        return v->toStdString();
    }

    static bool Write(const std::string& file, const std::string& group, const std::string& key,
                      const std::string& value) {
        const auto slash = file.find_last_of('/');
        if (slash != std::string::npos) fs::CreateFolders(file.substr(0, slash));
        QSettings settings(Q(file), QSettings::IniFormat);
        const QString k = GroupKey(group, key);
        const QString v = Q(value);
        // A value stored already leaves the file as it is: rewriting it (locked,
        // replaced and flushed to the disk) would change nothing. The file itself
        // must hold it, not only Qt's copy of a file since removed.
        if (settings.status() == QSettings::NoError && fs::IsFile(file) && Text(settings.value(k)) == v) return true;
        settings.setValue(k, v);
        // Written out now, so that the status below tells whether this write succeeded; left to
        // the destructor, a failure would go unseen.
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
};

IniStore gIniStore;
// Null stands for gIniStore.
std::atomic<SettingsStore*> gStore{nullptr};

}  // namespace

// The previous pointer may be null; handing it back later restores the INI store just the same.
SettingsStore* InstallStore(SettingsStore* store) { return gStore.exchange(store); }

SettingsStore& Store() {
    // Loaded once, so the null test and the use see the same pointer even if another thread
    // installs a store in between.
    SettingsStore* s = gStore.load();
    return s != nullptr ? *s : gIniStore;
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
    auto v = Store().Get(app, section, key);
    // Only a missing value gives the default; a stored empty text is returned as it is.
    return v ? *v : defaultValue;
}

bool SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
    return Store().Save(app, section, key, value);
}

std::string SettingsFilePath(const std::string& app) {
    return fs::Join(fs::Join(fs::GetSpecialFolderPath(fs::SpecialFolder::ApplicationData), "Melvora"),
                    app + ".ini");
}

std::string RegistryFilePath(Root root) {
    const auto folder = root == Root::CurrentUser
                            ? fs::GetSpecialFolderPath(fs::SpecialFolder::ApplicationData)
                            : fs::GetSpecialFolderPath(fs::SpecialFolder::CommonApplicationData);
    return fs::Join(fs::Join(folder, "Melvora"), "registry.ini");
}

}  // namespace mvr::registry
