#include "platform/qt/profile_store.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/memory_profile.h"
#include "platform/text_codec.h"

namespace wedm {
namespace {

QString ToQString(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Section and entry as one settings key; a null part gives an empty key.
QString Key(const char16_t* section, const char16_t* entry) {
    if (section == nullptr || entry == nullptr || *section == u'\0' || *entry == u'\0')
        return {};
    return ToQString(section) + u'/' + ToQString(entry);
}

bool IsBinary(const QVariant& v) {
    return v.typeId() == QMetaType::QByteArray;
}

}  // namespace

std::filesystem::path ProfileStore::FilePath(std::string_view program) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const std::filesystem::path home = HomeFolder();
        // Never a file relative to wherever the program was started.
        if (home.empty())
            return {};
        base = home / ".config";
    }
    return base / "trevan" / (std::string(program) + ".ini");
}

ProfileStore::ProfileStore(std::string_view program)
    : ProfileStore(FilePath(program).parent_path(), program) {}

ProfileStore::ProfileStore(const std::filesystem::path& folder, std::string_view program) {
    // Without a folder the profile reads as empty and takes no writes.
    if (folder.empty())
        return;
    file_ = folder / (std::string(program) + ".ini");
    QDir().mkpath(QString::fromStdString(file_.parent_path().string()));
    // A FIFO or device in the profile's place would block the first read for ever: such a
    // profile reads as empty and takes no writes.
    if (ExistsButNotRegular(file_)) {
        return;
    }
    settings_ =
        std::make_unique<QSettings>(QString::fromStdString(file_.string()), QSettings::IniFormat);
}

ProfileStore::ProfileStore(std::u16string_view program) : ProfileStore(Utf16ToUtf8(program)) {}

ProfileStore::~ProfileStore() = default;

QVariant ProfileStore::Read(const char16_t* section, const char16_t* entry) const {
    const QString key = Key(section, entry);
    if (key.isEmpty() || !settings_) {
        return {};
    }
    Refresh();
    return settings_->value(key);
}

void ProfileStore::Refresh() const {
    // Writes held back by a batch would go out with the re-read; a FIFO in the file's place
    // would hold the read for ever.
    if (unwritten_ || ExistsButNotRegular(file_)) {
        return;
    }
    settings_->sync();
}

ProfileStore::Batch::Batch(CProfileHost* profile) : store_(dynamic_cast<ProfileStore*>(profile)) {
    if (store_ != nullptr) {
        ++store_->batches_;
    }
}

ProfileStore::Batch::~Batch() {
    if (store_ != nullptr && --store_->batches_ == 0 && store_->unwritten_) {
        store_->Flush();
    }
}

int32_t ProfileStore::Flush() {
    if (batches_ > 0) {
        unwritten_ = true;
        return 1;
    }
    unwritten_ = false;
    // Writing re-reads the file first: not when something else took its place meanwhile.
    if (!settings_ || ExistsButNotRegular(file_)) {
        return 0;
    }
    settings_->sync();
    return settings_->status() == QSettings::NoError ? 1 : 0;
}

int32_t ProfileStore::Store(const char16_t* section, const char16_t* entry, const QVariant& value) {
    const QString key = Key(section, entry);
    if (key.isEmpty() || !settings_)
        return 0;
    settings_->setValue(key, value);
    return Flush();
}

int32_t ProfileStore::GetProfileInt(const char16_t* section, const char16_t* entry, int32_t def) {
    const QVariant v = Read(section, entry);
    if (!v.isValid() || IsBinary(v))
        return def;
    bool ok = false;
    const int value = v.toString().trimmed().toInt(&ok);
    return ok ? value : def;
}

int32_t ProfileStore::WriteProfileInt(const char16_t* section, const char16_t* entry,
                                      int32_t value) {
    return Store(section, entry, QVariant(static_cast<int>(value)));
}

int32_t ProfileStore::GetProfileBinary(const char16_t* section, const char16_t* entry,
                                       uint8_t** data, uint32_t* size) {
    if (data == nullptr || size == nullptr)
        return 0;
    *data = nullptr;
    *size = 0;
    const QVariant v = Read(section, entry);
    if (!IsBinary(v))
        return 0;
    const QByteArray bytes = v.toByteArray();
    *data = new uint8_t[static_cast<size_t>(bytes.size())];
    std::copy(bytes.begin(), bytes.end(), *data);
    *size = static_cast<uint32_t>(bytes.size());
    return 1;
}

int32_t ProfileStore::WriteProfileBinary(const char16_t* section, const char16_t* entry,
                                         const uint8_t* data, uint32_t size) {
    if (data == nullptr && size > 0)
        return 0;
    return Store(section, entry,
                 QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}

int32_t ProfileStore::GetProfileString(const char16_t* section, const char16_t* entry,
                                       const char16_t* def, char16_t* out, uint32_t capacity) {
    const QVariant v = Read(section, entry);
    if (!v.isValid() || IsBinary(v))
        return CopyProfileString(def == nullptr ? u"" : def, out, capacity);
    const QString text = v.toString();
    return CopyProfileString(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                 static_cast<size_t>(text.size())),
                             out, capacity);
}

int32_t ProfileStore::WriteProfileString(const char16_t* section, const char16_t* entry,
                                         const char16_t* value) {
    if (section == nullptr || *section == u'\0' || !settings_)
        return 0;
    if (entry == nullptr) {
        settings_->remove(ToQString(section));
        return Flush();
    }
    if (value == nullptr) {
        const QString key = Key(section, entry);
        if (key.isEmpty())
            return 0;
        settings_->remove(key);
        return Flush();
    }
    return Store(section, entry, ToQString(value));
}

}  // namespace wedm
