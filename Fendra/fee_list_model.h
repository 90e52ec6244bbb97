#pragma once
// The rows of the fee list. Only the ids of the customer's records are read when the list
// opens or is sorted; the records themselves are read a page at a time when a row is shown,
// and only a few pages are kept. Checks belong to records, so they survive sorting.

#include <QAbstractTableModel>
#include <QPixmap>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Fendra/fee_row.h"
#include "Fendra/fee_store.h"

namespace fendra {

class FeeListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    static constexpr int kPageRows = 64;
    static constexpr int kKeptPages = 32;
    static constexpr int kPictureSize = 19;

    FeeListModel(FeeStore& store, int64_t customerId, int method, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int method() const { return method_; }
    // The list's order by a column: ascending, or descending when it is sorted ascending by
    // that column already. The check box and thumbnail columns do not sort.
    void SortByColumn(int column);
    int sortColumn() const { return sortColumn_; }
    bool ascending() const { return ascending_; }

    bool IsChecked(int row) const;
    // Checks or unchecks a row; its price goes into or out of the total.
    void ToggleRow(int row);
    // Every row checked, the total of all of them.
    void CheckAll();
    // No row checked, a total of 0.
    void UncheckAll();
    double Total() const { return total_; }
    int CheckedCount() const { return static_cast<int>(checked_.size()); }

    // The checked records in list order, with thumbnails, and the list's last record.
    std::vector<FeeRecord> CheckedRecords() const;
    FeeRecord LastRecord() const;
    // Deletes the checked records in one transaction; no row is checked afterwards.
    bool DeleteChecked();
    // Reads the ids again in the present order.
    void Reload();

  private:
    struct Row {
        FeeRecord record;
        std::array<QString, kColumnCount> texts;
        double price = 0.0;
        QPixmap picture;
    };
    using Page = std::vector<Row>;

    const Row* RowAt(int row) const;
    const Page& PageAt(int page) const;
    double PriceOf(int row) const;

    FeeStore& store_;
    int64_t customerId_;
    int method_;
    std::vector<int64_t> ids_;
    std::unordered_set<int64_t> checked_;
    double total_ = 0.0;
    int sortColumn_ = -1;
    bool ascending_ = true;
    mutable std::unordered_map<int, std::unique_ptr<Page>> pages_;
    mutable std::deque<int> pageOrder_;
};

// The small picture of a thumbnail, picture size square; blank for an empty thumbnail.
QPixmap ThumbnailPicture(const wedm::fee::Thumb& thumb, int size);

}  // namespace fendra
