#include "JQ/workspace/jq_wedm_doc.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "JQ/settings/settings_profile.h"
#include "platform/qt/profile_store.h"
#include "platform/text_codec.h"
#include "wedm/profile_host.h"

namespace jq {

namespace {

constexpr char16_t kRecentSection[] = u"Recent File List";
constexpr std::uint32_t kPathCapacity = 4096;

std::u16string EntryName(int index) {
    return u"File" + QString::number(index + 1).toStdU16String();
}

// The path at the top of the list, once.
void PutOnTop(QStringList& list, const QString& path) {
    list.removeAll(path);
    list.prepend(path);
}

// The paths of `more` that `list` lacks, after those of `list`.
void AppendMissing(QStringList& list, const QStringList& more) {
    for (const QString& path : more) {
        if (!list.contains(path)) {
            list.append(path);
        }
    }
}

}  // namespace

CJQWedmDoc::CJQWedmDoc(CProfileHost* profile, QObject* parent)
    : QObject(parent), profile_(profile), recentFiles_(StoredRecentFiles()) {}

CJQWedmDoc::~CJQWedmDoc() {
    WritePendingRecentFiles();
}

void CJQWedmDoc::SetTitle(const QString& title) {
    QString shown = title;
    // Looked at by the name's bytes: a name that is no UTF-8 keeps them (text_codec.h).
    std::error_code error;
    const std::filesystem::path file(wedm::Utf16ToFileName(title.toStdU16String()));
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!title.isEmpty() && !error && std::filesystem::exists(status)) {
        const std::filesystem::path absolute = std::filesystem::absolute(file, error);
        AddRecentFile(error ? title
                            : QString::fromStdU16String(
                                  wedm::FileNameToUtf16(absolute.lexically_normal().native())));
        // The owner's write bit plays the read-only attribute's part.
        readOnly = (status.permissions() & std::filesystem::perms::owner_write) !=
                           std::filesystem::perms::none
                       ? 0
                       : 1;
        if (readOnly != 0) {
            shown += QStringLiteral(" (只读)");
        }
    }
    title_ = shown;
    emit TitleChanged(title_);
}

void CJQWedmDoc::AddRecentFile(const QString& path) {
    PutOnTop(recentFiles_, path);
    PutOnTop(unwrittenFiles_, path);
    while (recentFiles_.size() > kRecentFileCount) {
        recentFiles_.removeLast();
    }
    if (!recentFilesPending_) {
        recentFilesPending_ = true;
        // Written when the event loop next waits: after the drawing just opened is on the
        // screen, not before it (the write syncs the disk).
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
        if (dispatcher == nullptr) {
            QTimer::singleShot(0, this, [this] { WritePendingRecentFiles(); });
        } else {
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                  [this, connection] {
                                      disconnect(*connection);
                                      WritePendingRecentFiles();
                                  });
        }
    }
    emit RecentFilesChanged();
}

void CJQWedmDoc::WritePendingRecentFiles() {
    if (recentFilesPending_) {
        recentFilesPending_ = false;
        // Read, merged and written under one hold of the file's lock: a file another run
        // lists meanwhile is not written over.
        const wedm::ProfileStore::Batch step(profile_);
        MergeRecentFiles();
        SaveRecentFiles();
        unwrittenFiles_.clear();
    }
}

void CJQWedmDoc::RefreshRecentFiles() {
    MergeRecentFiles();
}

// Another run of the program writes the list too: its files stay below the ones opened here
// since the last write. What this run listed before comes last, for a list that could not be
// written.
void CJQWedmDoc::MergeRecentFiles() {
    if (profile_ == nullptr) {
        return;
    }
    QStringList merged = unwrittenFiles_;
    AppendMissing(merged, StoredRecentFiles());
    AppendMissing(merged, recentFiles_);
    while (merged.size() > kRecentFileCount) {
        merged.removeLast();
    }
    if (merged != recentFiles_) {
        recentFiles_ = merged;
        emit RecentFilesChanged();
    }
}

QStringList CJQWedmDoc::StoredRecentFiles() const {
    QStringList stored;
    if (profile_ == nullptr) {
        return stored;
    }
    std::vector<char16_t> buffer(kPathCapacity);
    for (int i = 0; i < kRecentFileCount; ++i) {
        const std::u16string entry = EntryName(i);
        const int32_t length = profile_->GetProfileString(kRecentSection, entry.c_str(), u"",
                                                          buffer.data(), kPathCapacity);
        if (length > 0) {
            stored.append(QString::fromStdU16String(wedm::FileNameFromProfileText(
                std::u16string_view(buffer.data(), static_cast<std::size_t>(length)))));
        }
    }
    return stored;
}

void CJQWedmDoc::SaveRecentFiles() const {
    if (profile_ == nullptr) {
        return;
    }
    // One write of the profile file for the whole list.
    const wedm::ProfileStore::Batch step(profile_);
    for (int i = 0; i < kRecentFileCount; ++i) {
        const std::u16string entry = EntryName(i);
        // Names whose bytes are no UTF-8 keep them (text_codec.h).
        const std::u16string path =
            i < recentFiles_.size() ? wedm::FileNameToProfileText(recentFiles_[i].toStdU16String())
                                    : std::u16string();
        profile_->WriteProfileString(kRecentSection, entry.c_str(),
                                     i < recentFiles_.size() ? path.c_str() : nullptr);
    }
}

}  // namespace jq
