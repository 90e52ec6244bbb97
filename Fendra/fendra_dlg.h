#pragma once
// The fee list window "加工费结算记录" of one customer: check rows to add up their prices,
// delete the checked records, make a bill of them from a template.

#include <QDialog>
#include <QSize>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class CProfileHost;
class QCheckBox;
class QLabel;
class QPushButton;

namespace fendra {

class BillFiles;
class CComboList;
class FeeListModel;
class FeeStore;
struct Customer;

inline constexpr char16_t kListCaption[] = u"加工费结算记录";

class CFendraDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 102;
    static constexpr int kIdcList = 1001;
    static constexpr int kIdcDelete = 1002;
    static constexpr int kIdcCustomer = 1003;
    static constexpr int kIdcSelectAll = 1004;
    static constexpr int kMaxTemplates = 90;

    CFendraDlg(FeeStore& store, const Customer& customer, std::u16string browser,
               CProfileHost& profile, QWidget* parent = nullptr);
    ~CFendraDlg() override;

    CComboList& List() { return *list_; }
    FeeListModel& Model() { return *model_; }

    // The templates of the customer's fee method, by title.
    std::vector<std::filesystem::path> Templates() const;
    // Writes the bill of the checked rows from a template and opens it; its path or empty.
    // A bill that cannot be written or shown is told in a message.
    std::filesystem::path WriteBill(const std::filesystem::path& templatePath);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void OnClickList(const QModelIndex& index);
    void OnSelectAll(bool checked);
    void OnDeleteRecords();
    void OnBill();
    void ShowTotal();
    void PlaceWindow();

    FeeStore& store_;
    std::u16string customer_;
    int method_;
    std::u16string browser_;
    CProfileHost& profile_;
    CComboList* list_ = nullptr;
    FeeListModel* model_ = nullptr;
    QCheckBox* selectAll_ = nullptr;
    QPushButton* bill_ = nullptr;
    std::unique_ptr<BillFiles> bills_;
    bool ready_ = false;
    // The size last taken; empty until the first, which is only taken.
    QSize size_;
};

}  // namespace fendra
