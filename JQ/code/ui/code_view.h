#pragma once
// The code listing dialog "代码查看": the job's code as the lines of its code file.

#include <QDialog>

class CAdoDatabase;
class CProfileHost;
class QCheckBox;
class QListWidget;

namespace jq {

class CBCodeList;
class CSysSettings;

class CCodeView : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 245;
    static constexpr int kIdcList = 1145;
    static constexpr int kIdcPauseNumbering = 1227;
    static constexpr int kDefaultWidth = 620;
    static constexpr int kDefaultHeight = 540;

    CCodeView(CBCodeList& code, CSysSettings& settings, CAdoDatabase& db, CProfileHost& profile,
              QWidget* parent = nullptr);
    // Stores the size when the dialog was resized.
    ~CCodeView() override;

    // The first fill writes the start and end lines too; a refill rewrites the record lines.
    void FillList(int refill);

    CBCodeList* CodeList = nullptr;
    QListWidget* List = nullptr;
    int Ready = 0;
    int Resized = 0;
    int Left = 0;
    int Top = 0;
    int Width = kDefaultWidth;
    int Height = kDefaultHeight;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void OnPauseNumbering();
    void LayOut();
    void PlaceOverOwner();

    CSysSettings& settings_;
    CAdoDatabase& db_;
    CProfileHost& profile_;
    QCheckBox* pauseNumbering_ = nullptr;
};

// The "查看代码" command: nothing without records, else the listing runs modally.
void ShowCodeView(CBCodeList& code, CSysSettings& settings, CAdoDatabase& db, CProfileHost& profile,
                  QWidget* parent);

}  // namespace jq
