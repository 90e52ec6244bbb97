/*
 * Sets up a read-only table with single-row selection, fixed 25-pixel rows and icons the size of
 * the model's pictures, and sorts through the model when a header is clicked. Sort returns at once
 * until SetFeeModel has given it a model. Column widths come from one of the two rows of kWidths,
 * chosen by the model's fee method.
 */
#include "Fendra/combo_list.h"

#include <QHeaderView>

#include "Fendra/fee_list_model.h"

namespace fendra {
namespace {

// Column widths by the customer's fee method.
constexpr int kWidths[2][kColumnCount] = {
    {30, 80, 29, 130, 90, 120, 100, 60, 110, 80, 80, 120, 120},
    {30, 80, 29, 130, 130, 90, 90, 60, 110, 80, 80, 120, 120},
};

}  // namespace

CComboList::CComboList(QWidget* parent) : QTableView(parent) {
    setObjectName("1001");
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(FeeListModel::kPictureSize, FeeListModel::kPictureSize));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CComboList::Sort);
}

void CComboList::SetFeeModel(FeeListModel* model) {
    model_ = model;
    setModel(model);
    // Any method other than 1 takes the first row of widths, so an unexpected method value still
    // indexes inside kWidths.
    const int method = model->method() == 1 ? 1 : 0;
    for (int c = 0; c < kColumnCount; ++c)
        setColumnWidth(c, kWidths[method][c]);
}

void CComboList::Sort(int column) {
    if (model_ == nullptr)
        return;
    model_->SortByColumn(column);
    // The model refuses to sort by the check box and thumbnail columns and keeps its old sort
    // column, so the indicator moves only when the clicked column really became the sort key.
    if (model_->sortColumn() == column) {
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(
            column, model_->ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

}  // namespace fendra
