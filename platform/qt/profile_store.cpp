#include "platform/qt/profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QEvent>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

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

// QSettings writes its changes by itself from the event loop and when it is destroyed, each
// time opening whatever stands at the path by then: a FIFO there would hold the program for
// ever. The store writes them itself, at once, after its check.
class DeferredWritesStopped : public QObject {
  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        return event->type() == QEvent::UpdateRequest;
    }
};

// In the run-time folder, as every lock of the suite: a profile's folder keeps only profiles.
std::filesystem::path LockFileOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = RuntimeFolder();
    return folder.empty() ? folder : folder / (file.filename().string() + ".lock");
}

constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(2);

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
    deferredWrites_ = std::make_unique<DeferredWritesStopped>();
    settings_->installEventFilter(deferredWrites_.get());
}

ProfileStore::ProfileStore(std::u16string_view program) : ProfileStore(Utf16ToUtf8(program)) {}

ProfileStore::~ProfileStore() {
    Unlock();
}

QVariant ProfileStore::Read(const char16_t* section, const char16_t* entry) const {
    const QString key = Key(section, entry);
    if (key.isEmpty() || !settings_) {
        return {};
    }
    for (auto change = held_.rbegin(); change != held_.rend(); ++change) {
        if (change->section ? key.startsWith(change->key + u'/') : change->key == key) {
            return change->value;
        }
    }
    Refresh();
    return settings_->value(key);
}

void ProfileStore::Refresh() const {
    // A FIFO in the file's place would hold the read for ever.
    if (ExistsButNotRegular(file_)) {
        return;
    }
    settings_->sync();
}

ProfileStore::Batch::Batch(CProfileHost* profile) : store_(dynamic_cast<ProfileStore*>(profile)) {
    if (store_ != nullptr && store_->batches_++ == 0) {
        store_->Lock();
    }
}

ProfileStore::Batch::~Batch() {
    if (store_ != nullptr && --store_->batches_ == 0) {
        store_->WriteHeld();
        store_->Unlock();
    }
}

// flock locks belong to the open file: two stores of one process exclude each other too. A lock
// that cannot be had (another run stuck, a file system without locks) is gone without.
void ProfileStore::Lock() {
    if (file_.empty() || lock_ >= 0) {
        return;
    }
    const std::filesystem::path lockFile = LockFileOf(file_);
    if (lockFile.empty()) {
        return;
    }
    const int fd = open(lockFile.c_str(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    struct stat st {};
    bool locked = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (locked && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        locked =
            (errno == EWOULDBLOCK || errno == EINTR) && std::chrono::steady_clock::now() < deadline;
        std::this_thread::sleep_for(kLockRetry);
    }
    if (!locked) {
        close(fd);
        return;
    }
    lock_ = fd;
}

void ProfileStore::Unlock() {
    if (lock_ >= 0) {
        close(lock_);
        lock_ = -1;
    }
}

int32_t ProfileStore::Hold(Change change) {
    if (change.key.isEmpty() || !settings_) {
        return 0;
    }
    held_.push_back(std::move(change));
    if (batches_ > 0) {
        return 1;
    }
    Lock();
    const int32_t written = WriteHeld();
    Unlock();
    return written;
}

int32_t ProfileStore::WriteHeld() {
    std::vector<Change> changes;
    changes.swap(held_);
    if (changes.empty()) {
        return 1;
    }
    // Qt re-reads the file as it writes: not when something else took its place meanwhile. The
    // changes go into QSettings only here, so that none is left for Qt to write by itself.
    if (!settings_ || ExistsButNotRegular(file_)) {
        return 0;
    }
    for (const Change& change : changes) {
        if (change.value.isValid()) {
            settings_->setValue(change.key, change.value);
        } else {
            settings_->remove(change.key);
        }
    }
    settings_->sync();
    return settings_->status() == QSettings::NoError ? 1 : 0;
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
    return Hold({Key(section, entry), QVariant(static_cast<int>(value))});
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
    return Hold({Key(section, entry),
                 QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))});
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
    if (section == nullptr || *section == u'\0')
        return 0;
    if (entry == nullptr) {
        return Hold({ToQString(section), QVariant(), true});
    }
    return Hold({Key(section, entry), value == nullptr ? QVariant() : QVariant(ToQString(value))});
}

}  // namespace wedm
