#pragma once
// The machining-fee dialog "计算加工费": prices the job from its code by hours and threadings
// or by area and small holes, makes receipts and hands the job to the fee program.

#include <QDialog>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JQ/code/fee_calculation.h"
#include "JQ/code/fee_receipt.h"

class CProfileHost;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace jq {

class CBCodeList;
class CLayerList;
class FeeThumbnail;

class CDlgCost;

// The page of the chosen method's prices.
class CDlgPrice : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kIdd = 250;
    static constexpr int kIdcFirst = 1286;   // hour index, or auxiliary fee
    static constexpr int kIdcUnit = 1037;    // unit price
    static constexpr int kIdcPiece = 1109;   // threading price, or least hole price
    static constexpr int kIdcDeduct = 1229;  // threadings deducted, or small holes

    explicit CDlgPrice(QWidget* parent = nullptr);

    QLabel* captions[4] = {};
    QLineEdit* first = nullptr;
    QLineEdit* unit = nullptr;
    QLineEdit* piece = nullptr;
    QLineEdit* deduct = nullptr;
};

class CDlgCost : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 238;
    // After this much the thumbnail is drawn and the method's prices are loaded again.
    static constexpr int kThumbTimerMs = 100;
    static constexpr int kIdcThumb = 3009;
    static constexpr int kIdcArea = 1208;
    static constexpr int kIdcRate = 1290;
    static constexpr int kIdcHoles = 1228;
    static constexpr int kIdcFirstFee = 1118;
    static constexpr int kIdcPieceFee = 1291;
    static constexpr int kIdcPartFee = 1210;
    static constexpr int kIdcTab = 1223;
    static constexpr int kIdcLeadL = 1209;
    static constexpr int kIdcThickness = 1114;
    static constexpr int kIdcTotal = 1243;
    static constexpr int kIdcCopies = 1221;
    static constexpr int kIdcPartName = 3007;
    static constexpr int kIdcMaterial = 1211;
    static constexpr int kIdcCustomer = 1212;
    static constexpr int kIdcIssuer = 1213;
    static constexpr int kIdcRemark = 1119;
    static constexpr int kIdcOtherText = 3010;
    static constexpr int kIdcReceipt = 1001;
    static constexpr int kIdcNewReceipt = 1002;
    static constexpr int kIdcAdd = 1031;
    static constexpr int kMaxTemplates = 100;

    // Starts a program of the program folder with its arguments; false when it could not.
    using ProgramStarter =
        std::function<bool(std::u16string_view program, const std::vector<std::u16string>& args)>;

    CDlgCost(CLayerList* drawing, CBCodeList& code, CProfileHost& profile,
             std::unique_ptr<FeeThumbnail> thumbnail, QWidget* parent = nullptr);
    ~CDlgCost() override;

    FeeCalculation& Calculation() { return calc_; }
    FeeTexts Texts() const;
    void SetProgramStarter(ProgramStarter starter) { starter_ = std::move(starter); }

    // The receipt templates of the present method.
    std::vector<std::filesystem::path> Templates() const;
    // Writes the receipt from a template and shows it; its page or empty. A receipt that
    // cannot be written or shown is told in a message.
    std::filesystem::path WriteReceipt(const std::filesystem::path& templatePath);
    // Hands the job to the fee program; the block's sequence number, 0 on failure.
    uint32_t AddRecord();
    // The receipts of the program's run.
    FeeReceipts& Receipts() { return receipts_; }

    void accept() override;

  private:
    void BuildControls();
    void OnTimer();
    void ShowCaptions();
    void Refresh();
    void OnTab(int index);
    void OnLeadL();
    void OnThickness();
    void OnCopies();
    void OnPageFirst();
    void OnPageUnit();
    void OnPagePiece();
    void OnPageDeduct();
    void OnReceiptButton();
    ReceiptValues CurrentReceiptValues() const;
    void SetText(QWidget* control, const QString& text);

    CLayerList* drawing_;
    CBCodeList& code_;
    CProfileHost& profile_;
    std::unique_ptr<FeeThumbnail> thumbnail_;
    FeeCalculation calc_;
    FeeReceipts& receipts_;
    ProgramStarter starter_;
    int shown_ = 0;

    QWidget* thumb_ = nullptr;
    QLabel* valueCaptions_[5] = {};
    QLabel* area_ = nullptr;
    QLabel* rate_ = nullptr;
    QLabel* holes_ = nullptr;
    QLabel* firstFee_ = nullptr;
    QLabel* pieceFee_ = nullptr;
    QLabel* partFee_ = nullptr;
    QTabBar* tab_ = nullptr;
    CDlgPrice* page_ = nullptr;
    QCheckBox* leadL_ = nullptr;
    QLineEdit* thickness_ = nullptr;
    QLineEdit* total_ = nullptr;
    QLineEdit* copies_ = nullptr;
    QLineEdit* partName_ = nullptr;
    QLineEdit* material_ = nullptr;
    QLineEdit* customer_ = nullptr;
    QLineEdit* issuer_ = nullptr;
    QLineEdit* remark_ = nullptr;
    QLineEdit* otherText_ = nullptr;
    QPushButton* receipt_ = nullptr;
    QPushButton* add_ = nullptr;
};

// The fee command's dialog on the drawing and its code, with the preview library's picture
// when the library is there.
void RunFeeDialog(CLayerList& drawing, CBCodeList& code, CProfileHost& profile, QWidget* parent);

}  // namespace jq
