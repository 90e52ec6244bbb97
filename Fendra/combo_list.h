#pragma once
// The fee list control: rows 25 pixels high with a check box, the job's small picture and
// the text columns; a click on a header sorts by that column, a second click reverses.

#include <QTableView>

namespace fendra {

class FeeListModel;

class CComboList : public QTableView {
    Q_OBJECT

  public:
    static constexpr int kRowHeight = 25;

    explicit CComboList(QWidget* parent = nullptr);
    void SetFeeModel(FeeListModel* model);
    FeeListModel* FeeModel() const { return model_; }

  private:
    void Sort(int column);

    FeeListModel* model_ = nullptr;
};

}  // namespace fendra
