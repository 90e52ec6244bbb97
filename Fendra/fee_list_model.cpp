/*
 * A table model over one customer's fee records for one fee method. The constructor and Reload
 * fetch only the ordered id list, and PageAt loads 64 records at a time on demand, building their
 * texts, price and picture. At most 32 pages are kept. Checks live in a set of record ids, so they
 * do not depend on row positions. The total is adjusted on each toggle, taken from the store by
 * CheckAll, and zeroed by UncheckAll and after a successful delete. Each change of order or
 * contents goes through Reload, which resets the model and empties the page cache.
 */
#include "Fendra/fee_list_model.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace fendra {

QPixmap ThumbnailPicture(const wedm::fee::Thumb& thumb, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::white);
    const wedm::fee::Thumb small = ReduceThumbnail(thumb);
    if (small.width == 0 || small.height == 0)
        return pixmap;
    QImage image(small.width, small.height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // The reduced rows and QImage's padded scan lines may differ in length; copying the shorter of
    // the two keeps either buffer from being overrun.
    const size_t rowBytes = small.bits.size() / small.height;
    const size_t copied = std::min<size_t>(rowBytes, static_cast<size_t>(image.bytesPerLine()));
    for (int y = 0; y < small.height; ++y)
        std::memcpy(image.scanLine(y), small.bits.data() + y * rowBytes, copied);
    QPainter painter(&pixmap);
    // The image is scaled to fit the square with its aspect ratio kept and drawn at the top left;
    // any uncovered part stays white.
    const QImage fitted = image.scaled(size, size, Qt::KeepAspectRatio, Qt::FastTransformation);
    painter.drawImage(0, 0, fitted);
    return pixmap;
}

FeeListModel::FeeListModel(FeeStore& store, int64_t customerId, int method, QObject* parent)
    : QAbstractTableModel(parent), store_(store), customerId_(customerId), method_(method) {
    ids_ = store_.FeeIds(customerId_, method_, SortColumn::kNone, true);
}

int FeeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int FeeListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

const FeeListModel::Page& FeeListModel::PageAt(int page) const {
    auto found = pages_.find(page);
    if (found != pages_.end())
        return *found->second;
    // The last page is short: with 150 ids, page 2 starts at row 128 and loads 22 records. RowAt
    // only asks for pages that hold at least one id.
    const size_t first = static_cast<size_t>(page) * kPageRows;
    const size_t count = std::min<size_t>(kPageRows, ids_.size() - first);
    std::vector<FeeRecord> records = store_.LoadFees({ids_.data() + first, count}, true);
    auto made = std::make_unique<Page>();
    made->reserve(records.size());
    for (FeeRecord& r : records) {
        Row row;
        const auto texts = RowTexts(r, method_);
        for (int c = 0; c < kColumnCount; ++c)
            row.texts[c] = QString::fromStdU16String(texts[c]);
        row.price = wedm::fee::Price(r.Terms(method_));
        row.picture = ThumbnailPicture(r.thumb, kPictureSize);
        row.record = std::move(r);
        made->push_back(std::move(row));
    }
    // The page loaded earliest is dropped, not the one used least recently, because a cache hit
    // does not move a page in pageOrder_.
    if (pageOrder_.size() >= static_cast<size_t>(kKeptPages)) {
        pages_.erase(pageOrder_.front());
        pageOrder_.pop_front();
    }
    pageOrder_.push_back(page);
    // Each page is held by unique_ptr, so the rows keep their addresses when the map grows;
    // RowAt's pointers stay valid until the page is evicted or Reload clears the cache.
    return *(pages_[page] = std::move(made));
}

const FeeListModel::Row* FeeListModel::RowAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= ids_.size())
        return nullptr;
    const Page& page = PageAt(row / kPageRows);
    // A record deleted by another instance meanwhile leaves its page short.
    const int64_t id = ids_[static_cast<size_t>(row)];
    const size_t at = static_cast<size_t>(row % kPageRows);
    // The row usually sits at its position in the page; when it does not, the page is searched by
    // id, and a vanished record gives null.
    if (at < page.size() && page[at].record.id == id)
        return &page[at];
    for (const Row& r : page) {
        if (r.record.id == id)
            return &r;
    }
    return nullptr;
}

QVariant FeeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int column = index.column();
    // The check state comes from checked_ alone, so asking for it loads no page.
    if (role == Qt::CheckStateRole && column == kCheckColumn)
        return IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) {
        // Column 1 (date) and column 7 (count) are centred; every other column is left-aligned.
        const bool centred = column == 1 || column == 7;
        return QVariant::fromValue(Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::DecorationRole)
        return {};
    const Row* row = RowAt(index.row());
    if (row == nullptr)
        return {};
    if (role == Qt::DecorationRole)
        return column == kThumbColumn ? QVariant(row->picture) : QVariant();
    return row->texts[static_cast<size_t>(column)];
}

QVariant FeeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount)
        return {};
    return QString::fromStdU16String(std::u16string(ColumnHeaders(method_)[section]));
}

void FeeListModel::SortByColumn(int column) {
    if (column == kCheckColumn || column == kThumbColumn || column < 0 || column >= kColumnCount)
        return;
    // A new column starts ascending, and each further click on the same column flips the order:
    // the first click on column 3 sorts ascending, the second descending, the third ascending
    // again.
    ascending_ = !(sortColumn_ == column && ascending_);
    sortColumn_ = column;
    Reload();
}

void FeeListModel::Reload() {
    beginResetModel();
    pages_.clear();
    pageOrder_.clear();
    // A sort column of -1 means no key; any other column number is cast straight to SortColumn, so
    // the two numberings must agree.
    const SortColumn key =
        sortColumn_ < 0 ? SortColumn::kNone : static_cast<SortColumn>(sortColumn_);
    ids_ = store_.FeeIds(customerId_, method_, key, ascending_);
    endResetModel();
}

bool FeeListModel::IsChecked(int row) const {
    return row >= 0 && static_cast<size_t>(row) < ids_.size() &&
           checked_.count(ids_[static_cast<size_t>(row)]) != 0;
}

double FeeListModel::PriceOf(int row) const {
    const Row* r = RowAt(row);
    return r == nullptr ? 0.0 : r->price;
}

void FeeListModel::ToggleRow(int row) {
    if (row < 0 || static_cast<size_t>(row) >= ids_.size())
        return;
    const int64_t id = ids_[static_cast<size_t>(row)];
    if (checked_.erase(id) != 0) {
        // The price comes from the loaded row; a record that has vanished adds or removes 0.
        total_ -= PriceOf(row);
    } else {
        checked_.insert(id);
        total_ += PriceOf(row);
    }
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void FeeListModel::CheckAll() {
    checked_.clear();
    checked_.insert(ids_.begin(), ids_.end());
    // The total is taken from the store rather than summed over rows, so checking everything loads
    // no page; only column 0, which holds the check boxes, is reported changed.
    total_ = store_.TotalPrice(customerId_, method_);
    if (!ids_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void FeeListModel::UncheckAll() {
    checked_.clear();
    total_ = 0.0;
    if (!ids_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

std::vector<FeeRecord> FeeListModel::CheckedRecords() const {
    std::vector<int64_t> ids;
    // Walking ids_ rather than the unordered set keeps the records in list order.
    for (int64_t id : ids_) {
        if (checked_.count(id) != 0)
            ids.push_back(id);
    }
    return store_.LoadFees(ids, true);
}

FeeRecord FeeListModel::LastRecord() const {
    if (ids_.empty())
        return {};
    std::vector<FeeRecord> last = store_.LoadFees({&ids_.back(), 1}, true);
    return last.empty() ? FeeRecord{} : last.front();
}

bool FeeListModel::DeleteChecked() {
    std::vector<int64_t> ids(checked_.begin(), checked_.end());
    const bool deleted = store_.DeleteFees(customerId_, ids);
    if (deleted) {
        checked_.clear();
        total_ = 0.0;
    }
    // The ids are read again even when the delete fails, and in that case the checks and total
    // stay.
    Reload();
    return deleted;
}

}  // namespace fendra
