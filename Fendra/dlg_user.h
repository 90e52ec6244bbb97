#pragma once
// "选择用户单位": the known customers, each with the icon of its fee method; the one chosen
// last is marked. OK opens the chosen customer's fee list; "删除" deletes a customer with all
// its records.

#include <QDialog>

#include <optional>

#include "Fendra/fee_store.h"

class CProfileHost;
class QListWidget;

namespace fendra {

class CDlgUser : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 130;
    static constexpr int kIdcList = 1001;
    static constexpr int kIdcDelete = 1002;

    CDlgUser(FeeStore& store, CProfileHost& profile, QWidget* parent = nullptr);

    QListWidget& List() { return *list_; }
    // Set when the dialog ended with OK.
    std::optional<Customer> chosen;

    void accept() override;

  private:
    void OnDelete();
    // Nothing chosen and nothing shown as chosen.
    void NoRowMarked();

    FeeStore& store_;
    CProfileHost& profile_;
    QListWidget* list_ = nullptr;
    std::u16string remembered_;
};

// Ordinal order with the ASCII letters folded to lower case.
bool CustomerBefore(const std::u16string& a, const std::u16string& b);

}  // namespace fendra
